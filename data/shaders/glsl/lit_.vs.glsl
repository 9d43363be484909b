#same world.vs

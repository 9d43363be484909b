#same quad.vs

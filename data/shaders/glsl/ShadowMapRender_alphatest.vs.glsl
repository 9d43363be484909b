#same ShadowMapRender_opaque.vs

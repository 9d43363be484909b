#same blit.ps

#same default.ps

SELECT Adi, Notu FROM Ogrenciler /* a comment */ WHERE Adi LIKE 'a!_b%' ESCAPE '!' AND Notu >= :EnAz -- end
ORDER BY Adi;
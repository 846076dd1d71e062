CREATE DATABASE "Parvolenkaæ2024"
PATH 'D:\Veri\Ali''nin'
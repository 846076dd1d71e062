#include "main/KimlikNo.h"

#include <gtest/gtest.h>

// The check digits worked out by hand: for 10000000078, digits 1,3,5,7,9
// sum to 1 and digits 2,4,6,8 to 0, so the 10th is (1*7 - 0) mod 10 = 7 and
// the 11th (1 + 0 + 7) mod 10 = 8.
TEST(KimlikNo, ElevenDigitsNoLeadingZeroAndBothCheckDigits)
{
    const struct {
        const char* number;
        const char* problem;  // empty: a valid number
    } cases[] = {
        {"10000000078", ""},
        {"12345678950", ""},
        {"11111111110", ""},
        {"98765432150", ""},                                              // (25*7 - 20) mod 10 = 5; (45 + 5) mod 10 = 0
        {"12345678951", "son iki hanesi (denetim haneleri) tutmuyor"},    // 11th digit wrong
        {"12345678940", "son iki hanesi (denetim haneleri) tutmuyor"},    // 10th digit wrong
        {"10000000001", "son iki hanesi (denetim haneleri) tutmuyor"},
        {"1234567895", "11 haneli olmalı; yazılan 10 haneli"},
        {"123456789501", "11 haneli olmalı; yazılan 12 haneli"},
        {"", "11 haneli olmalı; yazılan 0 haneli"},
        {"01234567895", "ilk hanesi 0 olamaz"},
        {"00000000000", "ilk hanesi 0 olamaz"},
        {"1234567895O", "yalnız rakamlardan oluşmalı"},                   // a letter O for the zero
        {"abc", "yalnız rakamlardan oluşmalı"},
        {"-1234567895", "yalnız rakamlardan oluşmalı"},
        {"1234567 950", "yalnız rakamlardan oluşmalı"},
        {"١٢٣٤٥٦٧٨٩٥٠", "yalnız rakamlardan oluşmalı"},                   // Arabic-Indic digits are no ASCII digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(KimlikNo::Problem(QString::fromUtf8(c.number)), QString::fromUtf8(c.problem));
    }
}

// A negative difference of the sums: the 10th digit is still 0 to 9.
TEST(KimlikNo, TheTenthDigitOfANegativeDifferenceIsItsPositiveRemainder)
{
    // digits 1,3,5,7,9 = 1,0,0,0,0 (sum 1); 2,4,6,8 = 9,9,9,9 (sum 36):
    // 1*7 - 36 = -29, whose remainder mod 10 is 1; 11th = (1 + 36 + 1) mod 10 = 8.
    EXPECT_EQ(KimlikNo::Problem(QStringLiteral("19090909018")), QString());
    // What taking -29 mod 10 as 9 would accept (11th = (1 + 36 + 9) mod 10 = 6).
    EXPECT_FALSE(KimlikNo::Problem(QStringLiteral("19090909096")).isEmpty());
}

/*
 * Checks a text against the identity number's rule in a fixed order (only digits, then length 11,
 * then a first digit other than 0, then the two check digits) and returns the first failure.
 */
#include "KimlikNo.h"

namespace KimlikNo {

QString Problem(const QString& text)
{
    constexpr int Digits = 11;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return QStringLiteral("yalnız rakamlardan oluşmalı");
    }
    if (text.size() != Digits)
        return QStringLiteral("%1 haneli olmalı; yazılan %2 haneli").arg(Digits).arg(text.size());
    if (text.front() == u'0')
        return QStringLiteral("ilk hanesi 0 olamaz");
    int digit[Digits];
    for (int i = 0; i < Digits; ++i)
        digit[i] = text[i].unicode() - u'0';
    // Digits 1, 3, 5, 7 and 9 sum to odd, and 2, 4, 6 and 8 to even. For example, odd 1 and even
    // 36 give 7 − 36 = −29, remainder −9, so the tenth digit must be 1.
    const int odd = digit[0] + digit[2] + digit[4] + digit[6] + digit[8];
    const int even = digit[1] + digit[3] + digit[5] + digit[7];
    // The difference can be negative: C++'s remainder keeps its sign.
    const int tenth = ((odd * 7 - even) % 10 + 10) % 10;
    const int eleventh = (odd + even + digit[9]) % 10;
    if (digit[9] != tenth || digit[10] != eleventh)
        return QStringLiteral("son iki hanesi (denetim haneleri) tutmuyor");
    return {};
}

}  // namespace KimlikNo

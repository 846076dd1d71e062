/*
 * Formats and parses dates, times and numbers under a TFormatSettings passed in by the caller.
 * FormatDateTime walks a format string one run of letters at a time, and DateToStr, TimeToStr and
 * DateTimeToStr hand it the settings' short date and long time formats. Parsing goes through
 * Scanner, which reads a date and a time left to right and backs up when a part fails. Every Try*
 * function leaves `result` untouched when it returns false, and the *Def functions then return
 * their fallback.
 */
#include "FormatSettings.h"

#include "Exception.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

TFormatSettings FormatSettings;

namespace {

// Zero-padded to at least `width` digits, so Padded(7, 2) is 07; longer numbers are not cut.
QString Padded(qint64 number, int width) { return QString::number(number).rightJustified(width, u'0'); }

// Length of the run of one letter starting at `at`, case ignored: in ddMM it is 2 at 0 and 2 at 2.
int RunLength(const QString& format, qsizetype at)
{
    const QChar letter = format.at(at).toLower();
    qsizetype end = at;
    while (end < format.size() && format.at(end).toLower() == letter)
        ++end;
    return static_cast<int>(end - at);
}

}  // namespace

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings)
{
    // Time parts come from the rounded milliseconds of the day: 0.75 → 64 800 000 ms → hour 18,
    // minute 0.
    const QDate date = DateOf(value);
    const int msecOfDay = SplitDateTime(value).MSecOfDay;
    const int hour = msecOfDay / 3'600'000;
    const int minute = msecOfDay / 60'000 % 60;
    const int second = msecOfDay / 1000 % 60;
    const int msec = msecOfDay % 1000;

    QString out;
    // The last pattern letter written, so that an m after an h, even across a ':' or a literal,
    // means minutes.
    QChar lastLetter;
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format.at(i);
        // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
        // format.
        if (ch == u'\'' || ch == u'"') {
            const qsizetype close = format.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (ch == u'/') { out += settings.DateSeparator; ++i; continue; }
        if (ch == u':') { out += settings.TimeSeparator; ++i; continue; }

        QChar letter = ch.toLower();
        // Each letter consumes at most as many characters as its longest form, so a longer run is
        // read in pieces: ddd is dd then d.
        const int run = RunLength(format, i);
        int used = 1;
        switch (letter.unicode()) {
        case u'd':
            used = std::min(run, 2);
            out += used == 2 ? Padded(date.day(), 2) : QString::number(date.day());
            break;
        case u'm':
        case u'n': {
            used = std::min(run, 2);
            // n always means minutes, and m does right after an h; either is then recorded as n,
            // so an m that follows minutes means month again.
            const bool minutes = letter == u'n' || lastLetter == u'h';
            const int number = minutes ? minute : date.month();
            out += used == 2 ? Padded(number, 2) : QString::number(number);
            if (minutes)
                letter = u'n';
            break;
        }
        case u'y':
            // Four or more y print the year padded to four digits; fewer print its last two
            // digits.
            used = run >= 4 ? 4 : std::min(run, 2);
            out += used == 4 ? Padded(date.year(), 4) : Padded(date.year() % 100, 2);
            break;
        case u'h':
            used = std::min(run, 2);
            out += used == 2 ? Padded(hour, 2) : QString::number(hour);
            break;
        case u's':
            used = std::min(run, 2);
            out += used == 2 ? Padded(second, 2) : QString::number(second);
            break;
        case u'z':
            // zzz pads milliseconds to three digits; z or zz prints them unpadded, one z at a
            // time.
            used = run >= 3 ? 3 : 1;
            out += used == 3 ? Padded(msec, 3) : QString::number(msec);
            break;
        // Any other character is copied as is and leaves lastLetter unchanged.
        default:
            out += ch;
            i += 1;
            continue;
        }
        lastLetter = letter;
        i += used;
    }
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(settings.ShortDateFormat, value, settings);
}

QString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(settings.LongTimeFormat, value, settings);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    QString text = DateToStr(value, settings);
    // A value exactly at midnight shows the date alone.
    if (SplitDateTime(value).MSecOfDay != 0)
        text += u' ' + TimeToStr(value, settings);
    return text;
}

namespace {

// Reads text left to right; every Scan* leaves the position unchanged on failure.
class Scanner {
public:
    Scanner(const QString& text, const TFormatSettings& settings) : text_(text), settings_(settings) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    void SkipBlanks()
    {
        while (!AtEnd() && text_.at(pos_).isSpace())
            ++pos_;
    }

    std::optional<QDate> ScanDate();
    std::optional<int> ScanTime();

private:
    // Up to `maxDigits` digits; returns the number and how many digits were read.
    std::optional<std::pair<int, int>> ScanNumber(int maxDigits);
    bool ScanChar(QChar expected);

    const QString& text_;
    const TFormatSettings& settings_;
    qsizetype pos_ = 0;
};

std::optional<std::pair<int, int>> Scanner::ScanNumber(int maxDigits)
{
    int number = 0;
    int digits = 0;
    // Only ASCII digits count, as QChar::isDigit also accepts other scripts; digits past maxDigits
    // stay unread for the caller's next step to trip on.
    while (!AtEnd() && digits < maxDigits && text_.at(pos_).isDigit() && text_.at(pos_).unicode() < 128) {
        number = number * 10 + text_.at(pos_).digitValue();
        ++digits;
        ++pos_;
    }
    if (digits == 0)
        return std::nullopt;
    return std::make_pair(number, digits);
}

bool Scanner::ScanChar(QChar expected)
{
    if (AtEnd() || text_.at(pos_) != expected)
        return false;
    ++pos_;
    return true;
}

enum class DateOrder { DMY, MDY, YMD };

// The first of d, m or y in the short date format decides the order; a format with none reads as
// day-month-year.
DateOrder OrderOf(const QString& shortDateFormat)
{
    for (const QChar ch : shortDateFormat) {
        switch (ch.toLower().unicode()) {
        case u'd': return DateOrder::DMY;
        case u'm': return DateOrder::MDY;
        case u'y': return DateOrder::YMD;
        default: break;
        }
    }
    return DateOrder::DMY;
}

std::optional<QDate> Scanner::ScanDate()
{
    const qsizetype start = pos_;
    const auto fail = [&] { pos_ = start; return std::nullopt; };

    std::array<std::pair<int, int>, 3> parts{};
    int count = 0;
    // Up to three numbers of one to four digits, joined by the date separator; a missing separator
    // ends the date, and fewer than two numbers is no date.
    while (count < 3) {
        if (count > 0 && !ScanChar(settings_.DateSeparator))
            break;
        const auto number = ScanNumber(4);
        if (!number)
            return fail();
        parts[count++] = *number;
    }
    if (count < 2)
        return fail();

    const int thisYear = QDate::currentDate().year();
    int year = thisYear;
    int month = 0;
    int day = 0;
    int yearDigits = 4;
    const DateOrder order = OrderOf(settings_.ShortDateFormat);
    // Two numbers are day and month, month first only for MDY formats, in the current year;
    // yearDigits stays 4 so that this year is not shifted.
    if (count == 2) {
        const bool dayFirst = order != DateOrder::MDY;
        day = dayFirst ? parts[0].first : parts[1].first;
        month = dayFirst ? parts[1].first : parts[0].first;
    } else {
        std::pair<int, int> y;
        switch (order) {
        case DateOrder::DMY: day = parts[0].first; month = parts[1].first; y = parts[2]; break;
        case DateOrder::MDY: month = parts[0].first; day = parts[1].first; y = parts[2]; break;
        case DateOrder::YMD: y = parts[0]; month = parts[1].first; day = parts[2].first; break;
        }
        year = y.first;
        yearDigits = y.second;
    }
    // A year of one or two digits is put in the current century and moved a century on when that
    // is more than 50 years before the current year; three or four digits are taken as written.
    if (yearDigits <= 2) {
        year += thisYear / 100 * 100;
        if (year < thisYear - 50)
            year += 100;
    }
    if (year < 1 || !QDate::isValid(year, month, day))
        return fail();
    return QDate(year, month, day);
}

std::optional<int> Scanner::ScanTime()
{
    const qsizetype start = pos_;
    const auto fail = [&] { pos_ = start; return std::nullopt; };

    // Hour and minute are required; seconds are optional, and milliseconds follow a literal '.'
    // only after seconds.
    const auto hour = ScanNumber(2);
    if (!hour || !ScanChar(settings_.TimeSeparator))
        return fail();
    const auto minute = ScanNumber(2);
    if (!minute)
        return fail();
    std::pair<int, int> second{0, 0};
    std::pair<int, int> msec{0, 0};
    if (ScanChar(settings_.TimeSeparator)) {
        const auto s = ScanNumber(2);
        if (!s)
            return fail();
        second = *s;
        if (ScanChar(u'.')) {
            const auto z = ScanNumber(3);
            if (!z)
                return fail();
            msec = *z;
        }
    }
    TDateTime unused = 0;
    if (!TryEncodeTime(hour->first, minute->first, second.first, msec.first, unused))
        return fail();
    // Example: 14:30:05.250 → ((14·60 + 30)·60 + 5)·1000 + 250 = 52 205 250 ms.
    return ((hour->first * 60 + minute->first) * 60 + second.first) * 1000 + msec.first;
}

}  // namespace

bool TryStrToDate(const QString& text, TDateTime& result, const TFormatSettings& settings)
{
    Scanner scanner(text, settings);
    scanner.SkipBlanks();
    const auto date = scanner.ScanDate();
    scanner.SkipBlanks();
    // Blanks around the date are allowed; any other text after it fails the whole parse.
    if (!date || !scanner.AtEnd())
        return false;
    result = FromQDate(*date);
    return true;
}

bool TryStrToDateTime(const QString& text, TDateTime& result, const TFormatSettings& settings)
{
    Scanner scanner(text, settings);
    scanner.SkipBlanks();
    const auto date = scanner.ScanDate();
    scanner.SkipBlanks();
    std::optional<int> time;
    // If the date failed, ScanDate put the position back, so a text such as 14:30 is read as a
    // time from the start.
    if (!scanner.AtEnd()) {
        time = scanner.ScanTime();
        scanner.SkipBlanks();
    }
    if ((!date && !time) || !scanner.AtEnd())
        return false;
    // A date alone is at midnight; a time alone lies on day 0, so 12:00 gives 0.5.
    result = JoinDateTime(date ? static_cast<qint64>(FromQDate(*date)) : 0, time.value_or(0));
    return true;
}

TDateTime StrToDate(const QString& text, const TFormatSettings& settings)
{
    TDateTime result = 0;
    if (!TryStrToDate(text, result, settings))
        throw EConvertError(QStringLiteral("'%1' geçerli bir tarih değil.").arg(text));
    return result;
}

TDateTime StrToDateDef(const QString& text, TDateTime fallback, const TFormatSettings& settings)
{
    TDateTime result = 0;
    return TryStrToDate(text, result, settings) ? result : fallback;
}

TDateTime StrToDateTimeDef(const QString& text, TDateTime fallback, const TFormatSettings& settings)
{
    TDateTime result = 0;
    return TryStrToDateTime(text, result, settings) ? result : fallback;
}

QString FloatToStr(double value, const TFormatSettings& settings)
{
    // At most 15 significant digits; the 'g' form switches to an exponent for very large or very
    // small values.
    QString text = QString::number(value, 'g', 15);
    const qsizetype exponent = text.indexOf(u'e');
    if (exponent >= 0) {
        // 1e+20 is written 1E20, 1e-07 is written 1E-7.
        QString power = text.mid(exponent + 1);
        const bool negative = power.startsWith(u'-');
        power.remove(0, power.startsWith(u'-') || power.startsWith(u'+') ? 1 : 0);
        while (power.size() > 1 && power.startsWith(u'0'))
            power.remove(0, 1);
        text = text.left(exponent) + u'E' + (negative ? QStringLiteral("-") : QString()) + power;
    }
    return text.replace(u'.', settings.DecimalSeparator);
}

QString FormatNumber(double value, int decimals, const TFormatSettings& settings)
{
    // Formatted from the absolute value so grouping never meets a '-'; a negative `decimals`
    // counts as 0, leaving no point.
    const QString plain = QString::number(std::abs(value), 'f', std::max(decimals, 0));
    const qsizetype point = plain.indexOf(u'.');
    const QString whole = point < 0 ? plain : plain.left(point);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit, other than the first, that starts a run of a
        // multiple of three digits to the end: 1234567 → 1,234,567 with ',' as the separator.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += settings.ThousandSeparator;
        grouped += whole.at(i);
    }
    // A value that rounds to all zeros gets no sign: -0.001 with two decimals is written 0,00
    // rather than -0,00 when ',' is the decimal separator.
    const bool negative =
        value < 0 && std::any_of(plain.begin(), plain.end(), [](QChar c) { return c.isDigit() && c != u'0'; });
    QString text = (negative ? QStringLiteral("-") : QString()) + grouped;
    if (point >= 0)
        text += settings.DecimalSeparator + plain.mid(point + 1);
    return text;
}

bool TryStrToFloat(const QString& text, double& result, const TFormatSettings& settings)
{
    QByteArray plain;
    for (const QChar ch : text.trimmed()) {
        if (ch == settings.DecimalSeparator)
            plain += '.';
        else if (ch.unicode() < 128 && (ch.isDigit() || ch == u'+' || ch == u'-' || ch == u'e' || ch == u'E'))
            plain += static_cast<char>(ch.unicode());
        else
            return false;
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    result = value;
    return true;
}

bool TryStrToInt(const QString& text, int& result)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (ok)
        result = value;
    return ok;
}

int StrToIntDef(const QString& text, int fallback)
{
    int result = fallback;
    return TryStrToInt(text, result) ? result : fallback;
}

/*
 * Streams XML from a device as start elements, end elements and text, without building a tree.
 * TUtf8Source hands over the bytes as UTF-8 in 64 KiB chunks, converting UTF-16 parts. TXmlScanner
 * keeps those bytes in buffer_, with pos_ at the first unread byte; Ensure refills the buffer and
 * first drops consumed bytes. Next passes each token to ReadText or ReadMarkup, and open_ records
 * the open elements so that end tags can be matched. Names, the tag and text are views into
 * buffer_ or decoded_ and stay valid only until the next call that reads.
 */
#include "XmlScanner.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes asked of the device per read; a chunk may hold many tokens, and a token may span chunks.
constexpr qsizetype ChunkBytes = 64 * 1024;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsSpaceOnly(QByteArrayView text) { return std::all_of(text.begin(), text.end(), IsSpace); }

// Names hold none of the characters that delimit markup.
bool IsNameChar(char c) { return !IsSpace(c) && !std::strchr("<>/=\"'&;!?", c); }

// Empty names fail; bytes from 0x80 up pass, so UTF-8 letters are allowed in names.
bool IsName(QByteArrayView name) { return !name.isEmpty() && std::all_of(name.begin(), name.end(), IsNameChar); }

// Drops a namespace prefix: "x:sheet" gives "sheet"; a name without a colon comes back whole.
QByteArrayView LocalName(QByteArrayView name)
{
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// Tab, line feed, carriage return and the ranges that leave out other control characters, the
// surrogates 0xD800 to 0xDFFF, and 0xFFFE and 0xFFFF.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes c as one to four UTF-8 bytes and returns the position after them; c must be at most
// 0x10FFFF, which IsXmlChar ensures. Example: 0xE9 gives 0xC3 0xA9.
char* AppendUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// The character of a reference's body ("amp", "#38", "#x26"); nullopt when
// unknown or no XML character.
std::optional<char32_t> Referenced(QByteArrayView body)
{
    // The only named references accepted; any other name fails.
    static constexpr struct {
        const char* Name;
        char Character;
    } predefined[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : predefined) {
        if (body == entity.Name)
            return char32_t(entity.Character);
    }
    if (!body.startsWith('#'))
        return std::nullopt;
    // "#x" means hexadecimal and a lone "#" decimal; in "#X26" the 'X' fails as a decimal digit.
    const bool hex = body.startsWith("#x");
    const QByteArrayView digits = body.sliced(hex ? 2 : 1);
    // Eight digits hold any character and cannot overflow.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    char32_t c = 0;
    for (const char digit : digits) {
        // (digit | 0x20) lowercases an ASCII letter, so 'A' to 'F' count as 'a' to 'f'. Example:
        // "#x26" gives 2 * 16 + 6 = 38, the '&'.
        const int value = digit >= '0' && digit <= '9'                ? digit - '0'
                          : hex && (digit | 0x20) >= 'a' && (digit | 0x20) <= 'f' ? (digit | 0x20) - 'a' + 10
                                                                                  : -1;
        if (value < 0)
            return std::nullopt;
        c = c * (hex ? 16 : 10) + char32_t(value);
    }
    // Numbers that are no XML character, such as 0 or a surrogate, fail like unknown names.
    return IsXmlChar(c) ? std::optional(c) : std::nullopt;
}

// Text holding none of these characters is used as it stands, without a copy; attribute values
// also need tab, line feed and '<' handled.
bool NeedsResolving(QByteArrayView raw, bool value)
{
    return std::any_of(raw.begin(), raw.end(),
                       [value](char c) { return c == '&' || c == '\r' || (value && (c == '\t' || c == '\n' || c == '<')); });
}

// Copies raw text to `out` with references resolved and line ends made "\n";
// in attribute values white space becomes a space. The result is never
// longer than the raw text. -1 on a malformed reference or a '<' in a value.
qsizetype Resolve(QByteArrayView raw, char* out, bool value)
{
    char* const start = out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            // A '&' with no later ';' fails, as does a body that Referenced rejects; i jumps to
            // the semicolon and the loop's ++i steps past it.
            const qsizetype semicolon = raw.indexOf(';', i + 1);
            const std::optional<char32_t> referenced = semicolon < 0 ? std::nullopt : Referenced(raw.sliced(i + 1, semicolon - i - 1));
            if (!referenced)
                return -1;
            // Example: "a&amp;b" (7 bytes) writes "a&b" and returns 3. A reference takes at least
            // four bytes ("&lt;") and yields four only from eight or more ("&#65536;"), so out
            // never passes the read position.
            out = AppendUtf8(*referenced, out);
            i = semicolon;
        } else if (c == '\r') {
            *out++ = value ? ' ' : '\n';
            // A CR LF pair gives one character, like a lone CR: "a\r\nb" becomes "a\nb" in text
            // and "a b" in a value.
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else if (value && c == '<') {
            return -1;
        } else {
            *out++ = value && IsSpace(c) ? ' ' : c;
        }
    }
    return out - start;
}

// Walks the attributes of a start tag ("c r=\"A1\" t=\"s\"", name included).
class TAttributeWalker {
public:
    // Steps over the element name, leaving at_ on the first byte after it.
    explicit TAttributeWalker(QByteArrayView tag) : tag_(tag)
    {
        while (at_ < tag_.size() && IsNameChar(tag_[at_]))
            ++at_;
    }
    QByteArrayView ElementName() const { return tag_.first(std::min(at_, tag_.size())); }

    // The next attribute's qualified name and raw value; false at the end or
    // when malformed (then Malformed()).
    bool Next(QByteArrayView& name, QByteArrayView& raw)
    {
        // before marks where the previous name or value ended, so an attribute with no white space
        // before it, such as b in a="1"b="2", is malformed.
        const qsizetype before = at_;
        SkipSpace();
        if (at_ == tag_.size())
            return false;
        const qsizetype nameStart = at_;
        while (at_ < tag_.size() && IsNameChar(tag_[at_]))
            ++at_;
        name = tag_.sliced(nameStart, at_ - nameStart);
        SkipSpace();
        if (before == nameStart || name.isEmpty() || at_ == tag_.size() || tag_[at_] != '=')
            return Fail();
        ++at_;
        SkipSpace();
        if (at_ == tag_.size() || (tag_[at_] != '"' && tag_[at_] != '\''))
            return Fail();
        // The value ends at the next copy of its opening quote, so it may hold the other kind of
        // quote.
        const qsizetype close = tag_.indexOf(tag_[at_], at_ + 1);
        if (close < 0)
            return Fail();
        raw = tag_.sliced(at_ + 1, close - at_ - 1);
        at_ = close + 1;
        return true;
    }
    bool Malformed() const { return malformed_; }

private:
    void SkipSpace()
    {
        while (at_ < tag_.size() && IsSpace(tag_[at_]))
            ++at_;
    }
    bool Fail()
    {
        malformed_ = true;
        return false;
    }

    QByteArrayView tag_;
    qsizetype at_ = 0;
    bool malformed_ = false;
};

// Declarations such as xmlns:r are not attributes for lookup, although the local name of "xmlns:r"
// is "r".
bool IsNamespaceDeclaration(QByteArrayView name) { return name == "xmlns" || name.startsWith("xmlns:"); }

}  // namespace

// False at the device's end, on a read error or on a UTF-16 decoding error. The decoder keeps its
// state between chunks, so a character split across two chunks still decodes.
bool TUtf8Source::ReadInto(QByteArray& buffer)
{
    QByteArray chunk(ChunkBytes, Qt::Uninitialized);
    const qint64 read = device_.read(chunk.data(), chunk.size());
    if (read <= 0)
        return false;
    chunk.truncate(read);
    if (!sniffed_ && !Sniff(chunk))
        return false;
    if (!utf16_) {
        buffer.append(chunk);
        return true;
    }
    const QString decoded = (*utf16_)(chunk);
    buffer.append(decoded.toUtf8());
    return !utf16_->hasError();
}

// Package parts are UTF-8 or UTF-16; the byte order mark or the first
// characters, "<?", tell which.
bool TUtf8Source::Sniff(QByteArray& chunk)
{
    // Without a byte order mark or a UTF-16 "<?", the bytes are taken as UTF-8. The UTF-8 mark is
    // removed so that it does not become text before the root, which ReadText would reject.
    sniffed_ = true;
    if (chunk.startsWith("\xEF\xBB\xBF"))
        chunk.remove(0, 3);
    else if (chunk.startsWith("\xFF\xFE") || chunk.startsWith(QByteArrayView("<\0?\0", 4)))
        utf16_.emplace(QStringDecoder::Utf16LE);
    else if (chunk.startsWith("\xFE\xFF") || chunk.startsWith(QByteArrayView("\0<\0?", 4)))
        utf16_.emplace(QStringDecoder::Utf16BE);
    return true;
}

bool TXmlScanner::Ensure(qsizetype count)
{
    // count is measured from pos_: with 10 unread bytes and count 11, one more chunk is read. Once
    // the device is exhausted, later calls return false without reading.
    while (buffer_.size() - pos_ < count) {
        if (exhausted_)
            return false;
        // Consumed bytes go first, so that the buffer holds one token at most.
        buffer_.remove(0, pos_);
        pos_ = 0;
        // What is left after removing consumed bytes belongs to one unfinished token; past
        // MaxTokenBytes it is too long, and overlong_ makes Next fail instead of ending the
        // document.
        if (buffer_.size() > MaxTokenBytes) {
            exhausted_ = overlong_ = true;
            return false;
        }
        exhausted_ = !source_.ReadInto(buffer_);
    }
    return true;
}

qsizetype TXmlScanner::Find(QByteArrayView terminator, qsizetype from)
{
    for (;;) {
        // Offsets are counted from pos_ and point past the terminator, so pos_ += result consumes
        // it.
        const qsizetype found = QByteArrayView(buffer_).sliced(pos_).indexOf(terminator, from);
        if (found >= 0)
            return found + terminator.size();
        // The next search starts where a terminator split across the old end could begin: with 10
        // unread bytes and "-->", at offset 8.
        from = std::max<qsizetype>(0, buffer_.size() - pos_ - terminator.size() + 1);
        if (!Ensure(buffer_.size() - pos_ + 1))
            return -1;
    }
}

// The offset past a start tag's '>', which quoted values may hold too.
qsizetype TXmlScanner::TagEnd()
{
    char quote = 0;
    // i starts past the '<'. Both i and quote survive refills, because Ensure resets pos_ to 0
    // when it drops consumed bytes and so leaves offsets from pos_ unchanged.
    for (qsizetype i = 1;;) {
        const QByteArrayView unread = QByteArrayView(buffer_).sliced(pos_);
        for (; i < unread.size(); ++i) {
            const char c = unread[i];
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                return i + 1;
        }
        if (!Ensure(i + 1))
            return -1;
    }
}

TXmlScanner::TToken TXmlScanner::Next()
{
    if (AtEnd())
        return token_;
    // A self-closing tag was reported as a start element; its end element is produced now, without
    // reading input.
    if (pendingEnd_) {
        // name_ still views the start tag: nothing was read since.
        pendingEnd_ = false;
        // open_ holds "name>" for each open element; cutting at the '>' before the last entry
        // removes that entry, so "worksheet>sheetData>" becomes "worksheet>".
        open_.truncate(open_.lastIndexOf('>', open_.size() - 2) + 1);
        --depth_;
        return token_ = TToken::EndElement;
    }
    for (;;) {
        if (!Ensure(1)) {
            // The input has ended: it counts as a document only when a root was seen and closed.
            const bool complete = rootSeen_ && depth_ == 0 && !overlong_;
            return complete ? token_ = TToken::EndDocument : Fail();
        }
        // Comments, instructions and white space around the root go unseen.
        if (const std::optional<TToken> token = buffer_[pos_] == '<' ? ReadMarkup() : ReadText())
            return token_ = *token;
    }
}

std::optional<TXmlScanner::TToken> TXmlScanner::ReadText()
{
    qsizetype end = Find("<", 0);
    if (end < 0 && overlong_)
        return Fail();
    // Find returns the offset past '<', so one less is the text's length; without a '<', the text
    // runs to the end of the input.
    end = end < 0 ? buffer_.size() - pos_ : end - 1;
    const QByteArrayView raw = QByteArrayView(buffer_).sliced(pos_, end);
    pos_ += end;
    // Outside the root, only white space may appear; it is skipped by returning no token.
    if (depth_ == 0)
        return IsSpaceOnly(raw) ? std::nullopt : std::optional(Fail());
    if (!raw.isValidUtf8())
        return Fail();
    text_ = raw;
    // decoded_ can be sized to the raw text because Resolve never lengthens it.
    if (NeedsResolving(raw, false)) {
        decoded_.resize(raw.size());
        const qsizetype size = Resolve(raw, decoded_.data(), false);
        if (size < 0)
            return Fail();
        text_ = QByteArrayView(decoded_).first(size);
    }
    return TToken::Text;
}

std::optional<TXmlScanner::TToken> TXmlScanner::ReadMarkup()
{
    if (!Ensure(2))
        return Fail();
    const char kind = buffer_[pos_ + 1];
    // The byte after '<' decides the case: '/' is an end tag, '?' an instruction skipped whole,
    // '!' a comment or CDATA, and anything else a start tag.
    if (kind == '/')
        return ReadEndTag(Find(">", 2));
    if (kind == '?') {
        const qsizetype end = Find("?>", 2);
        pos_ += end;
        return end < 0 ? std::optional(Fail()) : std::nullopt;
    }
    if (kind != '!')
        return ReadStartTag(TagEnd());
    if (Ensure(4) && QByteArrayView(buffer_).sliced(pos_).startsWith("<!--")) {
        const qsizetype end = Find("-->", 4);
        pos_ += end;
        return end < 0 ? std::optional(Fail()) : std::nullopt;
    }
    // Only CDATA is left: a DTD is no part of a package part.
    if (!Ensure(9) || !QByteArrayView(buffer_).sliced(pos_).startsWith("<![CDATA[") || depth_ == 0)
        return Fail();
    const qsizetype end = Find("]]>", 9);
    if (end < 0)
        return Fail();
    // The 9 bytes of "<![CDATA[" and the 3 of "]]>" are cut off: "<![CDATA[ab]]>" gives end 14 and
    // the text "ab".
    const QByteArrayView raw = QByteArrayView(buffer_).sliced(pos_ + 9, end - 12);
    pos_ += end;
    if (!raw.isValidUtf8())
        return Fail();
    // Line ends are all that changes in a CDATA section.
    decoded_.resize(raw.size());
    char* out = decoded_.data();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A CR before an LF is dropped and a lone CR becomes LF; references stay as written.
        const bool crlf = raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n';
        if (!crlf)
            *out++ = raw[i] == '\r' ? '\n' : raw[i];
    }
    text_ = QByteArrayView(decoded_).first(out - decoded_.data());
    return TToken::Text;
}

TXmlScanner::TToken TXmlScanner::ReadStartTag(qsizetype end)
{
    // A second root after the first has closed fails.
    if (end < 0 || (depth_ == 0 && rootSeen_))
        return Fail();
    const bool empty = buffer_[pos_ + end - 2] == '/';
    // Example: <c r="A1"/> gives end 11; the byte at pos_ + 9 is '/', and tag_ is the 8 bytes c
    // r="A1".
    tag_ = QByteArrayView(buffer_).sliced(pos_ + 1, end - (empty ? 3 : 2));
    pos_ += end;
    if (!tag_.isValidUtf8())
        return Fail();
    TAttributeWalker walker(tag_);
    const QByteArrayView qualifiedName = walker.ElementName();
    if (!IsName(qualifiedName))
        return Fail();
    // Each value resolves into decoded_ at its own offset in tag_; since resolving never lengthens
    // a value, values cannot overwrite one another.
    decoded_.resize(tag_.size());
    QByteArrayView attributeName;
    QByteArrayView raw;
    // All values are checked here, so a bad reference fails at the tag rather than later in
    // Attribute.
    while (walker.Next(attributeName, raw)) {
        if (!Value(raw))
            return Fail();
    }
    if (walker.Malformed())
        return Fail();
    name_ = LocalName(qualifiedName);
    // A name cannot contain '>', so '>' separates the entries of open_ unambiguously.
    open_.append(qualifiedName.data(), qualifiedName.size()).append('>');
    ++depth_;
    rootSeen_ = true;
    pendingEnd_ = empty;
    return TToken::StartElement;
}

TXmlScanner::TToken TXmlScanner::ReadEndTag(qsizetype end)
{
    if (end < 0 || depth_ == 0)
        return Fail();
    // The bytes between "</" and '>'; only white space may follow the name.
    const QByteArrayView tag = QByteArrayView(buffer_).sliced(pos_ + 2, end - 3);
    pos_ += end;
    const qsizetype nameEnd = std::find_if(tag.begin(), tag.end(), IsSpace) - tag.begin();
    const QByteArrayView qualifiedName = tag.first(nameEnd);
    // topStart is where the innermost open name begins; that name, prefix included, must equal
    // this end tag's name.
    const qsizetype topStart = open_.lastIndexOf('>', open_.size() - 2) + 1;
    if (!IsSpaceOnly(tag.sliced(nameEnd)) || QByteArrayView(open_).sliced(topStart).chopped(1) != qualifiedName)
        return Fail();
    open_.truncate(topStart);
    --depth_;
    name_ = LocalName(qualifiedName);
    return TToken::EndElement;
}

std::optional<QByteArrayView> TXmlScanner::Value(QByteArrayView raw) const
{
    if (!NeedsResolving(raw, true))
        return raw;
    // raw views tag_, so its offset finds the same place in decoded_ that ReadStartTag sized for
    // it.
    const qsizetype offset = raw.data() - tag_.data();
    const qsizetype size = Resolve(raw, decoded_.data() + offset, true);
    return size < 0 ? std::nullopt : std::optional(QByteArrayView(decoded_).sliced(offset, size));
}

QByteArrayView TXmlScanner::Attribute(QByteArrayView name) const
{
    if (token_ != TToken::StartElement)
        return {};
    TAttributeWalker walker(tag_);
    QByteArrayView attributeName;
    QByteArrayView raw;
    while (walker.Next(attributeName, raw)) {
        // Matched by local name, so "id" finds r:id; the first match wins, and a value that fails
        // to resolve gives an empty view.
        if (LocalName(attributeName) == name && !IsNamespaceDeclaration(attributeName))
            return Value(raw).value_or(QByteArrayView());
    }
    return {};
}

bool TXmlScanner::ReadElementText(QByteArray& text)
{
    // Called right after a start element; for a self-closing one, the pending end element returns
    // true with empty text. Adjacent text tokens are joined; a child element or a total over
    // MaxTokenBytes sets Invalid and returns false.
    text.resize(0);
    for (;;) {
        switch (Next()) {
        case TToken::Text:
            if (text.size() + text_.size() > MaxTokenBytes) {
                token_ = TToken::Invalid;
                return false;
            }
            text.append(text_);
            break;
        case TToken::EndElement:
            return true;
        case TToken::StartElement:
            token_ = TToken::Invalid;
            return false;
        default:
            return false;
        }
    }
}

void TXmlScanner::SkipElement()
{
    // Called right after a start element, at depth depth_; reading stops at that element's end
    // tag, the first to bring depth_ below it.
    while (NextStartWithin(depth_)) {
    }
}

// Example: after <si> is read at depth 3, a child <t> at depth 4 returns true; </t> brings depth_
// back to 3 and reading goes on; </si> makes it 2 and returns false.
bool TXmlScanner::NextStartWithin(qsizetype depth)
{
    for (;;) {
        const TToken token = Next();
        if (token == TToken::StartElement)
            return true;
        if (AtEnd() || (token == TToken::EndElement && depth_ < depth))
            return false;
    }
}

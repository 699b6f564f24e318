/*
 * Converts text between UTF-8 and Windows-1251 through iconv, with the QString entry points built
 * on top. utf8ToCp1251 and cp1251ToUtf8 each keep a thread_local Converter, so each thread opens
 * its own iconv descriptor once, and convert() resets that descriptor's state before each use.
 * convert() passes pure ASCII through untouched. It replaces each sequence that will not convert
 * with '?' and reports this through lossless. readableCp1251 converts one code point at a time, so
 * it can write the ones that fail, and control characters, as <U+XXXX>; readable turns that result
 * back into a QString.
 */
#include "platform/Cp1251.h"

#include <QList>
#include <QStringDecoder>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <cstdio>

namespace zo::platform {

namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
size_t utf8SequenceLength(unsigned char c) {
    // The length is judged by the lead byte alone: 0xF0 and up gives 4, 0xE0–0xEF gives 3 and
    // 0xC0–0xDF gives 2. ASCII and continuation bytes 0x80–0xBF give 1, so a stray byte is skipped
    // on its own.
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// ASCII is the same in both encodings, so text with no byte of 0x80 or more needs no conversion;
// an empty string passes as well.
bool isAscii(std::string_view in) {
    for (char c : in)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
    // iconv_open answers (iconv_t)-1 when it fails; that value is kept, and valid() tests for it,
    // so every non-ASCII conversion then gives an empty, lossy result.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

std::string convert(const Converter& conv, std::string_view in, bool* lossless, bool fromUtf8) {
    if (lossless) *lossless = true;
    if (isAscii(in)) return std::string(in);
    std::string out;
    if (!conv.valid()) {
        if (lossless) *lossless = false;
        return out;
    }
    iconv_t cd = conv.get();
    // Resets the descriptor's shift state, because a thread_local descriptor may still hold state
    // from an earlier call.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> inBuf(in.begin(), in.end());
    char* src = inBuf.data();
    size_t srcLeft = inBuf.size();
    // Four output bytes per input byte plus 16 covers most text, for example one Cyrillic byte
    // becoming two UTF-8 bytes; if the buffer still runs short, E2BIG below flushes it and the
    // loop goes on.
    std::vector<char> buf(in.size() * 4 + 16);
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Whatever iconv wrote before it stopped is kept, whether it finished, ran out of room or
        // hit a bad sequence.
        out.append(buf.data(), buf.size() - dstLeft);
        if (rc != static_cast<size_t>(-1)) continue;
        // The full buffer has already been appended, so the next pass starts with an empty buffer
        // at the same src.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: a character that cannot be converted; show it as '?'.
        if (lossless) *lossless = false;
        out.push_back('?');
        // From UTF-8 the whole sequence is skipped, so one bad character gives one '?'; for
        // example, lead byte 0xE2 skips 3 bytes. min stops a truncated sequence at the end from
        // running past the input. From Windows-1251 each character is a single byte.
        const size_t skip = fromUtf8 ? std::min(srcLeft, utf8SequenceLength(static_cast<unsigned char>(*src))) : 1;
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::string utf8ToCp1251(std::string_view utf8, bool* lossless) {
    thread_local Converter conv("WINDOWS-1251", "UTF-8");
    return convert(conv, utf8, lossless, true);
}

std::string cp1251ToUtf8(std::string_view text) {
    thread_local Converter conv("UTF-8", "WINDOWS-1251");
    return convert(conv, text, nullptr, false);
}

QString cp1251ToQString(std::string_view text) {
    // Qt's own decoder is used when it knows windows-1251; otherwise the text goes through iconv
    // to UTF-8.
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid()) {
        const std::string utf8 = cp1251ToUtf8(text);
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    return decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string qstringToCp1251(const QString& text, bool* lossless) {
    const QByteArray utf8 = text.toUtf8();
    return utf8ToCp1251(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), lossless);
}

std::string readableCp1251(const QString& text) {
    std::string out;
    // Each code point is converted alone, so a failure marks only that character. A tab (0x09)
    // converts losslessly but is a control character, so it is written as <U+0009>.
    for (const uint c : text.toUcs4()) {
        const char32_t point = char32_t(c);
        const QString one = QString::fromUcs4(&point, 1);
        bool lossless = true;
        const std::string converted = qstringToCp1251(one, &lossless);
        const bool control = c < 0x20 || c == 0x7F;
        if (lossless && !control) {
            out += converted;
            continue;
        }
        char code[16];
        // %04X pads to at least four hex digits, so a code point above U+FFFF gets five or six; 16
        // bytes hold the longest result with its terminator.
        std::snprintf(code, sizeof code, "<U+%04X>", unsigned(c));
        out += code;
    }
    return out;
}

QString readable(const QString& text) { return cp1251ToQString(readableCp1251(text)); }

}  // namespace zo::platform

// The line formats of kestrum-cli search's records (see record_output.h).
#include "cli/record_output.h"

#include <cstring>

namespace {

// Copies `text` into a JSON string body: the quote, the backslash and control characters escaped.
char* JsonText(const char* text, size_t length, char* out) {
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            *out++ = '\\';
            *out++ = static_cast<char>(c);
        } else if (c < 0x20) {
            std::memcpy(out, "\\u00", 4);
            out[4] = hex[c >> 4];
            out[5] = hex[c & 15];
            out += 6;
        } else {
            *out++ = static_cast<char>(c);
        }
    }
    return out;
}

// Writes no terminating NUL; the returned end is where the next piece goes.
char* Put(char* out, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

}  // namespace

// On false, `format` keeps the value it had.
bool ParseRecordFormat(const char* name, RecordFormat& format) {
    if (std::strcmp(name, "text") == 0) format = RecordFormat::Text;
    else if (std::strcmp(name, "tsv") == 0) format = RecordFormat::Tsv;
    else if (std::strcmp(name, "json") == 0) format = RecordFormat::Json;
    else return false;
    return true;
}

size_t RecordLineBound(RecordFormat format, size_t width) {
    switch (format) {
    case RecordFormat::Text: return width + 1;
    // One-letter words are the worst case: "a b c d" (7 bytes) is copied, then four tabs and
    // letters add 8 and the LF 1, giving 16 = 2 * 7 + 2.
    case RecordFormat::Tsv: return 2 * width + 2;
    default: return 2 * 6 * width + 4 * width + 32;  // every byte escaped, in both places
    }
}

char* FormatRecordLine(RecordFormat format, const char* record, size_t length, char* out) {
    if (format == RecordFormat::Json) {
        // Put runs first, as an argument, so the escaped record lands right after the prefix.
        out = JsonText(record, length, Put(out, "{\"record\":\""));
        out = Put(out, "\",\"words\":[");
    } else {
        std::memcpy(out, record, length);
        out += length;
    }
    if (format != RecordFormat::Text) {
        bool first = true;
        // Only blanks separate words, and a run of them yields no empty word: "act dog" gives
        // bytes 0 to 2, then 4 to 6.
        for (size_t i = 0; i < length;) {
            if (record[i] == ' ') {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < length && record[end] != ' ') ++end;
            if (format == RecordFormat::Tsv) {
                *out++ = '\t';
                std::memcpy(out, record + i, end - i);
                out += end - i;
            } else {
                if (!first) *out++ = ',';
                *out++ = '"';
                out = JsonText(record + i, end - i, out);
                *out++ = '"';
            }
            first = false;
            i = end;
        }
        if (format == RecordFormat::Json) out = Put(out, "]}");
    }
    *out++ = '\n';
    // The line has no NUL; its size is this pointer less the `out` passed in.
    return out;
}

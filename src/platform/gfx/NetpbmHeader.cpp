// stb's PNM header reading step for step: whitespace and '#' comments between the numbers, a
// number's digits up to the first other byte, and a zero for every byte past the end.
#include "platform/gfx/NetpbmHeader.h"

#include <climits>
#include <cstddef>

namespace {

struct Reader {
    const std::vector<BYTE>& file;
    size_t at;

    bool AtEnd() const { return at >= file.size(); }
    char Next() { return AtEnd() ? '\0' : static_cast<char>(file[at++]); }
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipSpaceAndComments(Reader& reader, char& c)
{
    for (;;) {
        while (!reader.AtEnd() && IsSpace(c))
            c = reader.Next();
        if (reader.AtEnd() || c != '#')
            return;
        while (!reader.AtEnd() && c != '\n' && c != '\r')
            c = reader.Next();
    }
}

}  // namespace

bool ReadNetpbmNumbers(const std::vector<BYTE>& file, long long numbers[3])
{
    Reader reader{file, 2};
    char c = reader.Next();
    for (int n = 0; n < 3; ++n) {
        SkipSpaceAndComments(reader, c);
        long long value = 0;
        while (!reader.AtEnd() && c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > INT_MAX)
                return false;
            c = reader.Next();
        }
        numbers[n] = value;
    }
    return true;
}

// Greedy word wrap of message-box text, one paragraph (text between line breaks) at a time.
#include "platform/system/MessageBoxText.h"

#include <algorithm>

namespace {

// Wraps text for a message box: WrapMessageBoxText cuts it at line breaks and passes each piece
// here, where words gather in `line` until the next would exceed `columns`. With 10 columns,
// "hello big world" keeps "hello big" (9) and moves "world" down, as 9 + 1 + 5 is 15.
void WrapParagraph(const std::string& paragraph, std::size_t columns, std::string& out)
{
    std::string line;
    std::size_t start = 0;
    while (start <= paragraph.size()) {
        const std::size_t space = std::min(paragraph.find(' ', start), paragraph.size());
        const std::string word = paragraph.substr(start, space - start);
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            out += line;
            out += '\n';
            line = word;
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
        start = space + 1;
    }
    out += line;
}

}  // namespace

std::string WrapMessageBoxText(const std::string& text, std::size_t columns)
{
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        WrapParagraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start), columns, out);
        // Text ending in a line break yields one last empty paragraph, so the break survives.
        if (end == std::string::npos)
            return out;
        out += '\n';
        start = end + 1;
    }
}

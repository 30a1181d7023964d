// The effect-file reader: a hand-written tokenizer and a flat parser (file, technique, pass:
// three fixed levels, no recursion). GLSL blocks are kept as raw text for the compiler.
#include "platform/gfx/EffectSource.h"

#include <charconv>
#include <new>

namespace {

// Bad stands for two cases: a character the format does not use, with that character as text, and
// an unclosed block comment, with empty text. Unexpected tells them apart by that.
enum class TokenKind { Identifier, Number, Symbol, End, Bad };

// The text is a view into the lexer's input and must not outlive it; the parser copies names into
// strings before storing them. A default token is an End with empty text, which PeekSymbol also
// returns for "no match".
struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    int line = 1;
};

bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Ignores case for ASCII letters. Pass states, sampler states and their values are compared this
// way, while types, block keywords and parameter names are compared exactly.
bool SameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Walks the text with a position and a line counter that move together: whatever steps over a
// newline must also count it, or later error lines and #line numbers drift. It holds a view and a
// few integers, so copying it is a cheap way to save the place and go back.
class Lexer {
public:
    explicit Lexer(std::string_view text_) : text(text_) {}

    // Skips blanks and comments; false if a block comment never ends.
    bool SkipBlank()
    {
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '\n') {
                ++line;
                ++pos;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos;
            } else {
                // A line comment stops in front of its newline, so the next turn of this loop
                // counts that newline. None means that a real token starts here.
                const Comment comment = SkipComment();
                if (comment == Comment::Unterminated)
                    return false;
                if (comment == Comment::None)
                    return true;
            }
        }
        return true;
    }

    Token Next()
    {
        Token token;
        if (!SkipBlank()) {
            token.kind = TokenKind::Bad;
            // Reports the line where the comment began, since the counter has already run to the
            // end of the text.
            token.line = unterminatedCommentLine;
            return token;
        }
        token.line = line;
        // The token still has its default kind, End, and carries the last line for the message.
        if (pos >= text.size())
            return token;
        const size_t start = pos;
        const char c = text[pos];
        if (IsIdentifierStart(c)) {
            while (pos < text.size() && IsIdentifierChar(text[pos]))
                ++pos;
            token.kind = TokenKind::Identifier;
        } else if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
            // Takes in more than a valid number on purpose of a whole token: "1.2.3" or "12abc"
            // stays in one piece, and ParseNumber rejects it with its full text. A sign belongs to
            // the number just after an e, so "1e-3" is one token; a leading minus is a separate
            // symbol. The first character is a digit or a dot, so text[pos - 1] stays inside the
            // token.
            while (pos < text.size()) {
                const char d = text[pos];
                if ((d == '+' || d == '-') && (text[pos - 1] == 'e' || text[pos - 1] == 'E'))
                    ++pos;
                else if (IsIdentifierChar(d) || d == '.')
                    ++pos;
                else
                    break;
            }
            token.kind = TokenKind::Number;
        } else if (c == '{' || c == '}' || c == ';' || c == '=' || c == ',' || c == '-' || c == '[' ||
                   c == ']') {
            ++pos;
            token.kind = TokenKind::Symbol;
        } else {
            // Consumes one byte, so the token has nonempty text and is not mistaken for an
            // unclosed comment.
            ++pos;
            token.kind = TokenKind::Bad;
        }
        token.text = text.substr(start, pos - start);
        return token;
    }

    // After an opening brace: everything up to the matching closing brace, skipping braces in
    // comments. Counts nesting with an integer, so depth costs no stack.
    bool RawBlock(EffectCode& code)
    {
        // Taken right after the brace, before a newline is counted, so it is the line of the
        // text's first character even if that character is the newline itself.
        code.firstLine = line;
        const size_t start = pos;
        long depth = 1;
        while (pos < text.size()) {
            const char c = text[pos];
            // Comments are tested before braces, so a brace inside one leaves the depth alone. The
            // comment's text stays in the block, which keeps its line count equal to the file's.
            const Comment comment = SkipComment();
            if (comment == Comment::Unterminated)
                return false;
            if (comment == Comment::Skipped)
                continue;
            if (c == '\n') {
                ++line;
            } else if (c == '{') {
                // From "a { b } }" the first closing brace brings the depth from 2 to 1 and the
                // second to 0, so the text kept is "a { b } ". The last brace is consumed but not
                // stored.
                ++depth;
            } else if (c == '}' && --depth == 0) {
                code.text.assign(text.substr(start, pos - start));
                ++pos;
                return true;
            }
            ++pos;
        }
        return false;
    }

private:
    enum class Comment { None, Skipped, Unterminated };

    // Skips a comment starting at pos, counting its lines; an unterminated block comment
    // records the line it started on.
    Comment SkipComment()
    {
        // Reads text[pos] directly, so callers must have checked that pos is inside the text. A
        // slash followed by neither a slash nor a star is ordinary text.
        if (text[pos] != '/' || (Peek(1) != '/' && Peek(1) != '*'))
            return Comment::None;
        if (Peek(1) == '/') {
            while (pos < text.size() && text[pos] != '\n')
                ++pos;
            return Comment::Skipped;
        }
        const int startLine = line;
        pos += 2;
        while (pos < text.size() && !(text[pos] == '*' && Peek(1) == '/')) {
            if (text[pos] == '\n')
                ++line;
            ++pos;
        }
        if (pos >= text.size()) {
            unterminatedCommentLine = startLine;
            return Comment::Unterminated;
        }
        pos += 2;
        return Comment::Skipped;
    }

    // Gives a zero character past the end, which matches none of the characters it is compared
    // with, so looking ahead needs no bounds check at the call.
    char Peek(size_t ahead) const { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }

    std::string_view text;
    size_t pos = 0;
    int line = 1;
    int unterminatedCommentLine = 0;
};

struct NamedValue {
    std::string_view name;
    DWORD value;
};

constexpr NamedValue kBooleans[] = {{"true", TRUE}, {"false", FALSE}};
constexpr NamedValue kCullModes[] = {{"none", D3DCULL_NONE}, {"cw", D3DCULL_CW}, {"ccw", D3DCULL_CCW}};
constexpr NamedValue kFillModes[] = {
    {"point", D3DFILL_POINT}, {"wireframe", D3DFILL_WIREFRAME}, {"solid", D3DFILL_SOLID}};
constexpr NamedValue kBlends[] = {{"zero", D3DBLEND_ZERO},         {"one", D3DBLEND_ONE},
                                  {"srccolor", D3DBLEND_SRCCOLOR}, {"invsrccolor", D3DBLEND_INVSRCCOLOR},
                                  {"srcalpha", D3DBLEND_SRCALPHA}, {"invsrcalpha", D3DBLEND_INVSRCALPHA}};

// Links a state name to its render state and to the words allowed as its value. The pointer refers
// to one of the constant tables above, so nothing is owned.
struct StateKey {
    std::string_view name;
    D3DRENDERSTATETYPE state;
    const NamedValue* values;
    size_t valueCount;
};

// Takes the table by reference to an array, so the compiler supplies its length and the count
// cannot differ from the table.
template <size_t N>
constexpr StateKey Key(std::string_view name, D3DRENDERSTATETYPE state, const NamedValue (&values)[N])
{
    return {name, state, values, N};
}

// SetPassState searches this table after trying VertexShader and PixelShader, which set functions
// rather than render states. A new state needs one row here and a value table.
constexpr StateKey kStateKeys[] = {
    Key("CullMode", D3DRS_CULLMODE, kCullModes),
    Key("ZEnable", D3DRS_ZENABLE, kBooleans),
    Key("ZWriteEnable", D3DRS_ZWRITEENABLE, kBooleans),
    Key("AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, kBooleans),
    Key("FillMode", D3DRS_FILLMODE, kFillModes),
    Key("SrcBlend", D3DRS_SRCBLEND, kBlends),
    Key("DestBlend", D3DRS_DESTBLEND, kBlends),
};

struct TypeName {
    std::string_view name;
    EffectParameterType type;
};

constexpr TypeName kTypes[] = {
    {"float", EffectParameterType::Float},       {"float2", EffectParameterType::Float2},
    {"float3", EffectParameterType::Float3},     {"float4", EffectParameterType::Float4},
    {"float4x4", EffectParameterType::Float4x4}, {"texture", EffectParameterType::Texture},
};

// Names the generated GLSL uses itself; a parameter may not take them.
constexpr std::string_view kReservedNames[] = {"POSITION", "NORMAL",    "COLOR0", "TEXCOORD0",
                                               "TEXCOORD1", "main", "d3dClipToGL"};
// GLSL keeps names starting with gl_ for itself, and the pixel stage declares its output as
// fx_color.
constexpr std::string_view kReservedPrefixes[] = {"gl_", "fx_"};

// One method per construct, each entered after its leading keyword has been consumed. A failing
// method writes its message and returns false, and the callers pass that up at once, so reading
// ends at the first error. Results go straight into source, which may be partly filled at that
// point; ParseEffectSource clears it.
class Parser {
public:
    Parser(std::string_view text, std::string_view fileName_, EffectSource& source_)
        : lexer(text), fileName(fileName_), source(source_)
    {
    }

    bool ParseFile()
    {
        for (;;) {
            const Token token = lexer.Next();
            if (token.kind == TokenKind::End)
                return true;
            if (token.kind != TokenKind::Identifier)
                return Unexpected(token, "a parameter, a code block or a technique");
            bool ok;
            // Types are tried first and by exact case. Blocks of the same kind may appear several
            // times; each is added to its list in file order.
            if (const TypeName* type = FindType(token.text))
                ok = ParseParameter(type->type, token.line);
            else if (token.text == "varyings")
                ok = ParseVaryings();
            else if (token.text == "shared")
                ok = ParseCode(source.sharedCode);
            else if (token.text == "vertex")
                ok = ParseCode(source.vertexCode);
            else if (token.text == "pixel")
                ok = ParseCode(source.pixelCode);
            else if (token.text == "technique")
                ok = ParseTechnique(token.line);
            else
                ok = Unexpected(token, "a parameter, a code block or a technique");
            if (!ok)
                return false;
        }
    }

    const std::string& Messages() const { return messages; }

private:
    // Returns false so that callers can report and fail in one statement.
    bool Error(int line, std::string_view message)
    {
        messages.append(fileName).append("(").append(std::to_string(line)).append("): error: ");
        messages.append(message).append("\n");
        return false;
    }

    bool Unexpected(const Token& token, std::string_view expected)
    {
        // The lexer leaves the text empty for an unclosed comment, and that cause is more useful
        // than what was expected here.
        if (token.kind == TokenKind::Bad && token.text.empty())
            return Error(token.line, "comment is not closed");
        std::string message = "expected ";
        message.append(expected);
        if (token.kind == TokenKind::End) {
            message.append(" before the end of the file");
        } else {
            message.append(" but found '");
            // Bytes outside printable ASCII become '?', so a stray control character or part of a
            // UTF-8 sequence does not reach the log.
            for (char c : token.text)
                message.push_back((c >= 0x20 && c < 0x7F) ? c : '?');
            message.append("'");
        }
        return Error(token.line, message);
    }

    // Consumes the token whether it matches or not; use PeekSymbol where the symbol is optional.
    // The out token is there for its line number and is left alone on a mismatch.
    bool Expect(std::string_view symbol, std::string_view expected, Token* out = nullptr)
    {
        const Token token = lexer.Next();
        if (token.kind != TokenKind::Symbol || token.text != symbol)
            return Unexpected(token, expected);
        if (out)
            *out = token;
        return true;
    }

    bool ExpectName(std::string_view what, Token& token)
    {
        token = lexer.Next();
        // Unexpected runs only when the kind is wrong, and its false becomes the result.
        return token.kind == TokenKind::Identifier || Unexpected(token, what);
    }

    static const TypeName* FindType(std::string_view word)
    {
        for (const TypeName& t : kTypes)
            if (t.name == word)
                return &t;
        return nullptr;
    }

    // Parameters become uniforms in both stages, so a clash is caught here with the effect file's
    // line instead of in the GLSL compiler. The comparison respects case: "position" passes,
    // "POSITION" does not.
    bool CheckParameterName(const Token& name)
    {
        for (std::string_view reserved : kReservedNames)
            if (name.text == reserved)
                return Error(name.line, "the name '" + std::string(name.text) + "' is reserved");
        for (std::string_view prefix : kReservedPrefixes)
            if (name.text.substr(0, prefix.size()) == prefix)
                return Error(name.line, "names starting with '" + std::string(prefix) + "' are reserved");
        for (const EffectParameter& p : source.parameters)
            if (p.name == name.text)
                return Error(name.line, "parameter '" + p.name + "' is already declared on line " +
                                            std::to_string(p.line));
        return true;
    }

    bool ParseNumber(float& value)
    {
        Token token = lexer.Next();
        bool negative = false;
        // The minus is its own token, so "- 1" works as well as "-1". A second minus fails the
        // test for a number below.
        if (token.kind == TokenKind::Symbol && token.text == "-") {
            negative = true;
            token = lexer.Next();
        }
        if (token.kind != TokenKind::Number)
            return Unexpected(token, "a number");
        std::string_view digits = token.text;
        // from_chars does not know the f suffix, so "0.5f" is read as "0.5".
        if (!digits.empty() && (digits.back() == 'f' || digits.back() == 'F'))
            digits.remove_suffix(1);
        float parsed = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        // The end must be reached too: for "1.2.3" from_chars stops after "1.2" without an error.
        // A value too large for a float, such as 1e99, sets the error and gets the same message.
        if (error != std::errc() || end != digits.data() + digits.size())
            return Error(token.line, "'" + std::string(token.text) + "' is not a number");
        value = negative ? -parsed : parsed;
        return true;
    }

    // Runs after '='. A single float may be written bare or in braces, so "= 0.5" and "= { 0.5 }"
    // give the same value; the vector and matrix types need the braces. ParseParameter does not
    // call it for textures, and the largest count, 16, is the size of the initial array.
    bool ParseInitialValue(EffectParameter& parameter)
    {
        const unsigned count = FloatCount(parameter.type);
        if (parameter.type == EffectParameterType::Float) {
            const Token peek = PeekSymbol("{");
            if (!peek.text.empty())
                return ParseNumberList(parameter, count, peek.line);
            return ParseNumber(parameter.initial[0]);
        }
        Token open;
        if (!Expect("{", "'{' and " + std::to_string(count) + " numbers", &open))
            return false;
        return ParseNumberList(parameter, count, open.line);
    }

    // After '{': exactly count numbers separated by commas, then '}'.
    bool ParseNumberList(EffectParameter& parameter, unsigned count, int line)
    {
        for (unsigned i = 0; i < count; ++i) {
            if (!ParseNumber(parameter.initial[i]))
                return false;
            // The last number has no comma after it. For a float3 the commas are expected after
            // the first and second numbers, and a comma after the third is caught below as one
            // value too many.
            if (i + 1 < count && !Expect(",", "',' (" + std::to_string(count) + " numbers are needed)"))
                return false;
        }
        const Token close = lexer.Next();
        // Reported at the line of the opening brace or the list's start, as the stray token may
        // stand several lines further down.
        if (close.kind != TokenKind::Symbol || close.text != "}")
            return Error(line, "'" + parameter.name + "' takes exactly " + std::to_string(count) + " numbers");
        return true;
    }

    // Consumes the next token only if it is the given symbol; returns it, or an empty token.
    Token PeekSymbol(std::string_view symbol)
    {
        // The copy holds the place and the line count, and assigning it back undoes the read. A
        // token that does not match, even a bad one, is therefore read again and reported by the
        // next step.
        Lexer saved = lexer;
        const Token token = lexer.Next();
        if (token.kind == TokenKind::Symbol && token.text == symbol)
            return token;
        lexer = saved;
        return Token{};
    }

    // The parameter is built locally and added once its closing part has been read. Without an
    // initial value the floats stay zero; a texture without a sampler block keeps Linear and Wrap.
    bool ParseParameter(EffectParameterType type, int line)
    {
        Token name;
        if (!ExpectName("a parameter name", name) || !CheckParameterName(name))
            return false;
        EffectParameter parameter;
        parameter.name.assign(name.text);
        parameter.type = type;
        parameter.line = line;
        if (type == EffectParameterType::Texture) {
            if (!PeekSymbol("{").text.empty()) {
                if (!ParseSamplerStates(parameter))
                    return false;
                PeekSymbol(";"); // optional after a sampler block
            } else if (!Expect(";", "';' or a sampler block after the texture")) {
                return false;
            }
        } else {
            // PeekSymbol has consumed the '=' when its text is not empty, so ParseInitialValue
            // starts at the value.
            if (!PeekSymbol("=").text.empty() && !ParseInitialValue(parameter))
                return false;
            if (!Expect(";", "';' after the parameter"))
                return false;
        }
        source.parameters.push_back(std::move(parameter));
        return true;
    }

    // Starts after the opening brace. States may come in any order, and a repeated one replaces
    // the earlier value. The end of the file is not an identifier, so a missing brace ends the
    // loop with an error.
    bool ParseSamplerStates(EffectParameter& parameter)
    {
        for (;;) {
            Token key = lexer.Next();
            if (key.kind == TokenKind::Symbol && key.text == "}")
                return true;
            if (key.kind != TokenKind::Identifier)
                return Unexpected(key, "Filter, Address or '}'");
            Token value;
            if (!Expect("=", "'=' after " + std::string(key.text)) || !ExpectName("a value", value))
                return false;
            if (SameWord(key.text, "Filter") && SameWord(value.text, "Linear"))
                parameter.filter = TextureFilter::Linear;
            else if (SameWord(key.text, "Filter") && SameWord(value.text, "Point"))
                parameter.filter = TextureFilter::Point;
            else if (SameWord(key.text, "Address") && SameWord(value.text, "Wrap"))
                parameter.address = TextureAddress::Wrap;
            else if (SameWord(key.text, "Address") && SameWord(value.text, "Clamp"))
                parameter.address = TextureAddress::Clamp;
            else if (SameWord(key.text, "Address") && SameWord(value.text, "Mirror"))
                parameter.address = TextureAddress::Mirror;
            else
                return Error(key.line, "unknown sampler state '" + std::string(key.text) + " = " +
                                           std::string(value.text) + "'");
            if (!Expect(";", "';' after the sampler state"))
                return false;
        }
    }

    bool OpenRawBlock(EffectCode& code)
    {
        Token open;
        if (!Expect("{", "'{' to open the block", &open))
            return false;
        // The line of the opening brace is kept for the message because RawBlock fails at the end
        // of the text, far from the cause.
        if (!lexer.RawBlock(code))
            return Error(open.line, "block opened here is not closed");
        return true;
    }

    bool ParseCode(std::vector<EffectCode>& blocks)
    {
        EffectCode code;
        if (!OpenRawBlock(code))
            return false;
        blocks.push_back(std::move(code));
        return true;
    }

    // Splits the block at ';' (comments and blank lines dropped) into one varying each.
    bool ParseVaryings()
    {
        EffectCode code;
        if (!OpenRawBlock(code))
            return false;
        // A second lexer runs over the copied block. Its tokens point into code.text, so that
        // string must stay alive and unchanged through the loop.
        Lexer inner(code.text);
        int line = code.firstLine;
        std::string declaration;
        int declarationLine = 0;
        for (;;) {
            Token token = inner.Next();
            if (token.kind == TokenKind::End)
                break;
            const int at = line + token.line - 1;
            if (token.kind == TokenKind::Bad)
                return Error(at, "unexpected character in varyings");
            // A semicolon closes the declaration collected so far. The clear matters, as an empty
            // string is how the next token is recognised as the first of a new declaration.
            if (token.kind == TokenKind::Symbol && token.text == ";") {
                if (declaration.empty())
                    return Error(at, "empty varying declaration");
                source.varyings.push_back({declaration, declarationLine});
                declaration.clear();
                continue;
            }
            if (token.kind == TokenKind::Symbol && token.text != "[" && token.text != "]")
                return Error(at, "unexpected '" + std::string(token.text) + "' in varyings");
            if (declaration.empty())
                declarationLine = at;
            else
                declaration.push_back(' ');
            // Tokens are joined with single spaces whatever the file's spacing or line breaks, so
            // "vec2 uv[2]" is stored as "vec2 uv [ 2 ]", which means the same in GLSL.
            // AppendVaryings relies on this form.
            declaration.append(token.text);
        }
        if (!declaration.empty())
            return Error(declarationLine, "varying '" + declaration + "' needs a ';'");
        return true;
    }

    bool ParseTechnique(int line)
    {
        Token name;
        if (!ExpectName("a technique name", name) || !Expect("{", "'{' after the technique name"))
            return false;
        // Checked before the passes are read, so a repeated name is reported ahead of errors
        // inside the second technique.
        for (const EffectTechnique& t : source.techniques)
            if (t.name == name.text)
                return Error(name.line, "technique '" + t.name + "' is already declared on line " +
                                            std::to_string(t.line));
        EffectTechnique technique;
        technique.name.assign(name.text);
        technique.line = line;
        for (;;) {
            const Token token = lexer.Next();
            if (token.kind == TokenKind::Symbol && token.text == "}")
                break;
            if (token.kind != TokenKind::Identifier || token.text != "pass")
                return Unexpected(token, "'pass' or '}'");
            EffectPass pass;
            if (!ParsePass(pass, token.line))
                return false;
            technique.passes.push_back(std::move(pass));
        }
        // A stored technique has at least one pass, so code using a parsed effect may take the
        // first one without a check.
        if (technique.passes.empty())
            return Error(line, "technique '" + technique.name + "' has no pass");
        source.techniques.push_back(std::move(technique));
        return true;
    }

    // Reads "key = value;" entries up to the brace. Both functions must be named, and that is
    // checked at the end because the entries may come in any order. Whether the functions exist in
    // the code blocks is left to the GLSL compiler.
    bool ParsePass(EffectPass& pass, int line)
    {
        Token name;
        if (!ExpectName("a pass name", name) || !Expect("{", "'{' after the pass name"))
            return false;
        pass.name.assign(name.text);
        pass.line = line;
        for (;;) {
            const Token key = lexer.Next();
            if (key.kind == TokenKind::Symbol && key.text == "}")
                break;
            if (key.kind != TokenKind::Identifier)
                return Unexpected(key, "a pass state or '}'");
            Token value;
            if (!Expect("=", "'=' after " + std::string(key.text)) || !ExpectName("a value", value) ||
                !Expect(";", "';' after the pass state"))
                return false;
            if (!SetPassState(pass, key, value))
                return false;
        }
        if (pass.vertexFunction.empty())
            return Error(line, "pass '" + pass.name + "' has no VertexShader");
        if (pass.pixelFunction.empty())
            return Error(line, "pass '" + pass.name + "' has no PixelShader");
        return true;
    }

    bool SetPassState(EffectPass& pass, const Token& key, const Token& value)
    {
        if (SameWord(key.text, "VertexShader")) {
            pass.vertexFunction.assign(value.text);
            // Kept for the #line in front of the generated main, so an error in the call points to
            // this entry. Naming the shader again replaces both the function and the line.
            pass.vertexLine = key.line;
            return true;
        }
        if (SameWord(key.text, "PixelShader")) {
            pass.pixelFunction.assign(value.text);
            pass.pixelLine = key.line;
            return true;
        }
        for (const StateKey& k : kStateKeys) {
            if (!SameWord(key.text, k.name))
                continue;
            // "cullmode = CCW" finds the CullMode row and stores D3DRS_CULLMODE with D3DCULL_CCW.
            // Once the key has matched, an unknown value is an error in itself and the search does
            // not go on. A state set twice is stored twice, in file order.
            for (size_t i = 0; i < k.valueCount; ++i)
                if (SameWord(value.text, k.values[i].name)) {
                    pass.states.push_back({k.state, k.values[i].value});
                    return true;
                }
            return Error(value.line, "'" + std::string(value.text) + "' is not a value of " + std::string(k.name));
        }
        return Error(key.line, "unknown pass state '" + std::string(key.text) + "'");
    }

    Lexer lexer;
    std::string_view fileName;
    EffectSource& source;
    std::string messages;
};

} // namespace

// ParseInitialValue takes this as the exact number of values to read into a 16-float array, so a
// larger type would need a larger array too.
unsigned FloatCount(EffectParameterType type)
{
    switch (type) {
    case EffectParameterType::Float: return 1;
    case EffectParameterType::Float2: return 2;
    case EffectParameterType::Float3: return 3;
    case EffectParameterType::Float4: return 4;
    case EffectParameterType::Float4x4: return 16;
    case EffectParameterType::Texture: return 0;
    }
    return 0;
}

bool ParseEffectSource(std::string_view text, std::string_view fileName, EffectSource& source, std::string& messages)
{
    // Old contents go first, so nothing from an earlier effect mixes with the new one.
    source = EffectSource{};
    messages.clear();
    try {
        Parser parser(text, fileName, source);
        const bool ok = parser.ParseFile();
        messages = parser.Messages();
        // Drops what was read before the error, so a caller sees a whole effect or an empty one.
        if (!ok)
            source = EffectSource{};
        return ok;
    } catch (const std::bad_alloc&) {
        source = EffectSource{};
        messages.assign(fileName).append(": error: out of memory while reading the effect\n");
        return false;
    }
}

/*
 * Walks a mesh or material text and reports the first thing wrong with it. For a mesh,
 * ObjReader::run checks the raw bytes first, then hands the text line by line to statement, which
 * picks a check by the line's first word. The counts of vertices, texture coordinates and normals
 * grow as lines pass, and face corners are measured against them, so the order of lines matters. A
 * failed check records its finding through fail and returns false, which ends the walk. Material
 * files get the size and byte checks alone.
 */
#include "game/core/ObjCheck.h"

#include <cstdio>
#include <cstring>

namespace kelvane {
namespace {

// The engine's word separators; a line ends at '\n' or '\r'.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isSpace(char c) { return isBlank(c) || isLineEnd(c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The engine gathers an index's characters into 16 bytes, its end included.
constexpr std::size_t kMaxIndexChars = 15;

// A view into the text, with no terminator of its own, so the text must outlive it. The length is
// compared first, which keeps "v" from matching "vt".
struct Word {
    const char* p = nullptr;
    std::size_t n = 0;
    bool is(const char* s) const { return n == std::strlen(s) && std::memcmp(p, s, n) == 0; }
};

// The words of one line, from `p` up to `end` (the line's end).
class Words {
public:
    Words(const char* p, const char* end) : p_(p), end_(end) {}
    // Returns false at the end of the line and then leaves `w` as it was.
    bool next(Word& w)
    {
        while (p_ < end_ && isBlank(*p_)) ++p_;
        if (p_ == end_) return false;
        w.p = p_;
        while (p_ < end_ && !isBlank(*p_)) ++p_;
        w.n = static_cast<std::size_t>(p_ - w.p);
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

// [+-] digits [. digits] [e [+-] digits], or the same starting at the point.
bool isNumber(const Word& w)
{
    std::size_t i = 0;
    if (i < w.n && (w.p[i] == '+' || w.p[i] == '-')) ++i;
    // Digits before and after the point are counted together, so "5." and ".5" pass while "." and
    // "-" do not.
    std::size_t digits = 0;
    while (i < w.n && isDigit(w.p[i])) ++i, ++digits;
    if (i < w.n && w.p[i] == '.') {
        ++i;
        while (i < w.n && isDigit(w.p[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < w.n && (w.p[i] == 'e' || w.p[i] == 'E')) {
        ++i;
        if (i < w.n && (w.p[i] == '+' || w.p[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < w.n && isDigit(w.p[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // Anything left over fails the word, so "1.5x", "nan" and "0x10" are no numbers.
    return i == w.n;
}

// Good for one run over one text: the counts, the promise and the result build up in its fields
// and are not reset.
class ObjReader {
public:
    ObjReader(const char* text, std::size_t size) : text_(text), end_(text + size) {}

    MeshTextCheck run();

private:
    bool fail(const char* at, const std::string& problem);
    bool statement(const char* line, const char* lineEnd);
    bool numbers(Words& words, std::size_t least, std::size_t most, const char* what);
    bool face(Words& words);
    bool corner(const Word& w);
    bool index(const char* p, std::size_t n, std::size_t count, const char* what, bool required);
    void readPromise(const char* line, const char* lineEnd);

    const char* text_;
    const char* end_;
    const char* line_ = nullptr;  // the line being read
    MeshTextCheck result_;
    std::size_t textures_ = 0, normals_ = 0;
    bool promised_ = false;
    std::size_t promisedVertices_ = 0, promisedFaces_ = 0;
};

std::size_t lineNumber(const char* text, const char* at)
{
    std::size_t line = 1;
    for (const char* p = text; p < at; ++p)
        if (*p == '\n' || (*p == '\r' && (p + 1 >= at || p[1] != '\n'))) ++line;
    return line;
}

bool ObjReader::fail(const char* at, const std::string& problem)
{
    result_.ok = false;
    result_.line = at ? lineNumber(text_, at) : 0;
    result_.problem = problem;
    return false;
}

// Bytes that no text of the format holds, and a last word that runs into the
// end of the file: the engine reads one byte past its buffer there.
bool checkBytes(const char* text, const char* end, const char*& bad, std::string& problem)
{
    // Must come first: the test of the last byte below reads end[-1], which an empty text does not
    // have.
    if (text == end) {
        bad = nullptr;
        problem = "the file is empty";
        return false;
    }
    for (const char* p = text; p < end; ++p) {
        // Unsigned, so bytes from 0x80 up do not turn negative and pass for control bytes; they
        // are let through.
        const auto c = static_cast<unsigned char>(*p);
        if ((c < 0x20 && !isSpace(*p)) || c == 0x7f) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "a control byte 0x%02x", c);
            bad = p;
            problem = buf;
            return false;
        }
    }
    // This also lets later code look one character past a word, since a line end at least is
    // there.
    if (!isLineEnd(end[-1])) {
        bad = end - 1;
        problem = "the last line has no line end: the file is cut short";
        return false;
    }
    return true;
}

MeshTextCheck ObjReader::run()
{
    const char* bad = nullptr;
    std::string problem;
    if (!checkBytes(text_, end_, bad, problem)) {
        fail(bad, problem);
        return result_;
    }
    const char* p = text_;
    // The engine reads the first line from the first byte on: indented, it
    // is no statement to it.
    if (isBlank(*p))
        while (p < end_ && !isLineEnd(*p)) ++p;
    // Leading blanks and empty lines are skipped together, so each statement starts at a character
    // that is no space. Only the first line is treated differently when indented.
    while (true) {
        while (p < end_ && isSpace(*p)) ++p;
        if (p == end_) break;
        const char* lineEnd = p;
        while (lineEnd < end_ && !isLineEnd(*lineEnd)) ++lineEnd;
        line_ = p;
        if (!statement(p, lineEnd)) return result_;
        p = lineEnd;
    }
    line_ = nullptr;
    // Problems of the whole file are judged after the last line, when the counts are final.
    if (result_.faces == 0) {
        fail(nullptr, "it holds no faces");
        return result_;
    }
    // Without a promise in the comments the counts are not compared with anything.
    if (promised_ && (result_.vertices != promisedVertices_ || result_.faces != promisedFaces_)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "it holds %zu vertices and %zu faces where its header promises %zu and %zu",
                      result_.vertices, result_.faces, promisedVertices_, promisedFaces_);
        fail(nullptr, buf);
        return result_;
    }
    result_.ok = true;
    return result_;
}

// Checks one line, whose first character is never a space, so the first call of next always finds
// a word. Counts go up only after the line has passed, which keeps a bad line out of the range
// that faces may name.
bool ObjReader::statement(const char* line, const char* lineEnd)
{
    Words words(line, lineEnd);
    Word keyword;
    words.next(keyword);
    // Looks at the character, not the word, so "#text" without a blank is a comment too.
    if (line[0] == '#') {
        readPromise(line, lineEnd);
        return true;
    }
    if (keyword.is("v")) {
        // The engine takes a vertex only where a blank follows the v.
        if (line[1] != ' ') return fail(line_, "a vertex whose v is not followed by a blank");
        if (!numbers(words, 3, 4, "a vertex")) return false;
        ++result_.vertices;
        return true;
    }
    if (keyword.is("vt")) {
        if (!numbers(words, 1, 3, "a texture coordinate")) return false;
        ++textures_;
        return true;
    }
    if (keyword.is("vn")) {
        if (!numbers(words, 3, 3, "a normal")) return false;
        ++normals_;
        return true;
    }
    if (keyword.is("f")) {
        if (!face(words)) return false;
        ++result_.faces;
        return true;
    }
    if (keyword.is("mtllib") || keyword.is("usemtl")) {
        Word name;
        if (!words.next(name)) return fail(line_, std::string(keyword.p, keyword.n) + " without a name");
        // The names are only collected here; opening and checking those files is left to the
        // caller.
        if (keyword.is("mtllib")) result_.materialFiles.emplace_back(name.p, name.n);
        return true;
    }
    // Groups, objects, smoothing, lines, points and free-form parameters:
    // the engine keeps at most a name of them.
    for (const char* ignored : {"g", "o", "s", "l", "p", "vp"})
        if (keyword.is(ignored)) return true;
    // Cut to 24 characters, so a long run of junk does not fill the log.
    std::string shown(keyword.p, keyword.n < 24 ? keyword.n : 24);
    return fail(line_, "an unknown statement \"" + shown + "\"");
}

// Takes from `least` to `most` numbers. For a vertex (3 to 4), a fifth word arrives with n at 4
// and fails before it is even parsed, and two numbers fail after the loop.
bool ObjReader::numbers(Words& words, std::size_t least, std::size_t most, const char* what)
{
    std::size_t n = 0;
    for (Word w; words.next(w); ++n)
        if (n >= most || !isNumber(w)) return fail(line_, std::string(what) + " with a word that is not one of its numbers");
    if (n < least) return fail(line_, std::string(what) + " with too few numbers");
    return true;
}

bool ObjReader::face(Words& words)
{
    std::size_t corners = 0;
    for (Word w; words.next(w); ++corners)
        if (!corner(w)) return false;
    if (corners < 3) return fail(line_, "a face of fewer than three corners");
    return true;
}

// Splits the word at its slashes into up to three index texts without copying. "7//3" gives
// lengths 1, 0 and 1: vertex 7, no texture coordinate, normal 3. A part may be empty and point at
// the word's end, so its length must be looked at before its characters.
bool ObjReader::corner(const Word& w)
{
    const char* parts[3] = {w.p, nullptr, nullptr};
    std::size_t lengths[3] = {0, 0, 0};
    std::size_t count = 1;
    for (std::size_t i = 0; i < w.n; ++i) {
        if (w.p[i] != '/') {
            ++lengths[count - 1];
            continue;
        }
        // Tested before the write below, which would otherwise run past the three entries of
        // `parts`.
        if (count == 3) return fail(line_, "a face corner of more than three indices");
        parts[count++] = w.p + i + 1;
    }
    return index(parts[0], lengths[0], result_.vertices, "vertex", true) &&
           (count < 2 || index(parts[1], lengths[1], textures_, "texture coordinate", false)) &&
           (count < 3 || index(parts[2], lengths[2], normals_, "normal", false));
}

// Checks one index against the `count` items read so far. Negative indices count back from the
// last item, so both signs share one bound on the magnitude: with 400 vertices, 400 and -400 pass,
// while 0, 401 and -401 fail.
bool ObjReader::index(const char* p, std::size_t n, std::size_t count, const char* what, bool required)
{
    // An empty part ends here, before p[0] is read: an error for the vertex, fine for the other
    // two.
    if (n == 0) return required ? fail(line_, std::string("a face corner without its ") + what) : true;
    std::size_t i = p[0] == '-' ? 1 : 0;
    // The limit counts the minus sign too, and i == n catches a lone "-". At most 15 digits
    // remain, so the sum below cannot overflow 64 bits.
    if (n > kMaxIndexChars || i == n) return fail(line_, std::string("a face corner with a malformed ") + what + " index");
    unsigned long long value = 0;
    for (; i < n; ++i) {
        if (!isDigit(p[i])) return fail(line_, std::string("a face corner with a malformed ") + what + " index");
        value = value * 10 + static_cast<unsigned>(p[i] - '0');
    }
    if (value == 0 || value > count) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "a face corner names %s %s%llu of the %zu read so far", what,
                      p[0] == '-' ? "-" : "", value, count);
        return fail(line_, buf);
    }
    return true;
}

// "# 1234 vertices, 2345 faces"; the first such comment counts.
void ObjReader::readPromise(const char* line, const char* lineEnd)
{
    if (promised_) return;
    const std::string text(line, lineEnd);
    unsigned long long vertices = 0, faces = 0;
    int used = 0;
    // `used` is set only if the whole pattern matched. For "# 8 vertices, 12 facets" both numbers
    // are read but `used` stays 0, so the search starts at the '#' and finds it, and the line is
    // no promise. Words after "faces" rule it out the same way.
    if (std::sscanf(text.c_str(), "# %llu vertices, %llu faces%n", &vertices, &faces, &used) == 2 &&
        text.find_first_not_of(" \t", static_cast<std::size_t>(used)) == std::string::npos) {
        promised_ = true;
        promisedVertices_ = static_cast<std::size_t>(vertices);
        promisedFaces_ = static_cast<std::size_t>(faces);
    }
}

} // namespace

MeshTextCheck checkObjText(const char* text, std::size_t size)
{
    // A null text counts as empty, whatever size came with it, and is then reported as an empty
    // file.
    if (!text) size = 0;
    if (size > static_cast<std::size_t>(kMaxMeshFileBytes)) {
        MeshTextCheck r;
        r.problem = "the file is larger than a mesh can be";
        return r;
    }
    return ObjReader(text, size).run();
}

// Unlike a mesh, an empty or null material file passes; the statements in it are not looked at.
MeshTextCheck checkMtlText(const char* text, std::size_t size)
{
    MeshTextCheck r;
    if (!text) size = 0;
    if (size > static_cast<std::size_t>(kMaxMeshFileBytes)) {
        r.problem = "the file is larger than a material file can be";
        return r;
    }
    const char* bad = nullptr;
    if (size > 0 && !checkBytes(text, text + size, bad, r.problem)) {
        r.line = bad ? lineNumber(text, bad) : 0;
        return r;
    }
    r.problem.clear();
    r.ok = true;
    return r;
}

std::string describe(const MeshTextCheck& check)
{
    if (check.line == 0) return check.problem;
    return "line " + std::to_string(check.line) + ": " + check.problem;
}

} // namespace kelvane

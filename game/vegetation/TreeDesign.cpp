/*
 * Parses a tree design from XML with expat and appends its branch types to a design. The element
 * handlers fill one branch, child or leaf record at a time inside a Reader, and a stack of open
 * elements tells the end handler which record is complete. Nothing reaches the caller's design
 * until the whole document has parsed, so a failed read leaves it unchanged. The lookup by id is
 * rebuilt after each append.
 */
#include "game/vegetation/TreeDesign.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kelvane {

const TreeBranchDesign* TreeDesign::branch(std::int32_t id) const
{
    const auto it = byId_.find(id);
    // The pointer leads into the branches vector, so it must not be kept across a later append,
    // which may move the elements.
    return it == byId_.end() ? nullptr : &branches[it->second];
}

void TreeDesign::reindex()
{
    byId_.clear();
    // Positions are stored instead of pointers, so they stay right when the vector reallocates.
    for (std::size_t i = 0; i < branches.size(); ++i) byId_.emplace(branches[i].id, i);
}

namespace {

// Numbers read as the engine's XML reader would: a missing or unreadable
// value is 0. Integers are held to 32 bits, floats to finite values.
std::int32_t toInt(const char* text)
{
    if (!text) return 0;
    errno = 0;
    // Reading stops at the first character that is not a digit, so "12abc" gives 12. "3000000000"
    // is held at 2147483647.
    const long long v = std::strtoll(text, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

float toFloat(const char* text)
{
    if (!text) return 0;
    const float v = std::strtof(text, nullptr);
    // A number too large for a float, such as "1e50", reads as infinity and becomes 0 here, as
    // does "nan".
    return std::isfinite(v) ? v : 0.0f;
}

const char* attribute(const XML_Char** atts, const char* name)
{
    // Expat passes names and values alternately and ends the array with a null, hence the step of
    // two.
    for (int i = 0; atts[i]; i += 2)
        if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
    return nullptr;
}

ValueRangeF floatRange(const XML_Char** atts)
{
    // A single value takes precedence over min and max. A missing bound counts as 0, so max="5"
    // alone spans 0 to 5.
    if (const char* v = attribute(atts, "value")) return ValueRangeF::of(toFloat(v));
    return ValueRangeF::between(toFloat(attribute(atts, "min")), toFloat(attribute(atts, "max")));
}

ValueRangeI intRange(const XML_Char** atts)
{
    if (const char* v = attribute(atts, "value")) return ValueRangeI::of(toInt(v));
    return ValueRangeI::between(toInt(attribute(atts, "min")), toInt(attribute(atts, "max")));
}

// Three numbers separated by commas, semicolons, blanks or tabs; missing ones are 0.
void readAxis(const char* text, float axis[3])
{
    axis[0] = axis[1] = axis[2] = 0;
    const char* p = text ? text : "";
    for (int i = 0; i < 3; ++i) {
        // Runs of separators count as one, so "0,,1" fills the first two numbers with 0 and 1. An
        // unreadable word still uses up its place as 0. The result is scaled to unit length: "0 2
        // 0" becomes 0, 1, 0.
        p += std::strspn(p, ",; \t");
        if (!*p) break;
        axis[i] = toFloat(p);
        p += std::strcspn(p, ",; \t");
    }
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length > 0 && std::isfinite(length))
        for (int i = 0; i < 3; ++i) axis[i] /= length;
    else
        axis[0] = axis[1] = axis[2] = 0;
}

// Holds the parse state between expat's callbacks. The child and leaf flags are set only inside a
// branch and never both at once, which is what lets start pick the right record.
struct Reader {
    enum class Opened : std::uint8_t { Nothing, Branch, Child, Leaf };

    XML_Parser parser = nullptr;
    const char* text = nullptr;
    std::size_t size = 0;

    std::vector<TreeBranchDesign> branches;
    std::int32_t rootId = -1;
    std::int32_t levels = 0;
    bool levelsSet = false;

    std::vector<Opened> open;  // what each element still open started
    bool inBranch = false, inChild = false, inLeaf = false;
    TreeBranchDesign branch;
    TreeChildDesign child;
    TreeLeafDesign leaf;

    // A record written as a self-closing element has no end tag to complete it.
    bool selfClosing() const
    {
        // The tag is inspected in the source text itself, so text must be the whole document and
        // be parsed in one call for the byte index to fit.
        const XML_Index at = XML_GetCurrentByteIndex(parser);
        const int count = XML_GetCurrentByteCount(parser);
        if (at < 0 || count < 2 || static_cast<std::size_t>(at) + count > size) return false;
        return text[at + count - 2] == '/' && text[at + count - 1] == '>';
    }

    Opened start(const char* name, const XML_Char** atts)
    {
        // The enclosing record decides what a name means, since "position", "count" and
        // "levelRange" occur in both children and leaves. Unknown names are ignored.
        if (!inBranch) {
            if (std::strcmp(name, "root") == 0) {
                const char* ref = attribute(atts, "ref");
                // A root without a reference selects branch 0, while a document without any root
                // element leaves the id at -1.
                rootId = ref ? toInt(ref) : 0;
                if (const char* l = attribute(atts, "levels")) {
                    levels = std::min(toInt(l), kMaxTreeLevels);
                    levelsSet = true;
                }
            } else if (std::strcmp(name, "branch") == 0 && !selfClosing()) {
                branch = TreeBranchDesign{};
                if (const char* id = attribute(atts, "id")) branch.id = toInt(id);
                inBranch = true;
                return Opened::Branch;
            }
        } else if (inChild) {
            TreeChildDesign& c = child;
            if (std::strcmp(name, "lengthScale") == 0) c.lengthScale = floatRange(atts);
            else if (std::strcmp(name, "radiusScale") == 0) c.radiusScale = floatRange(atts);
            else if (std::strcmp(name, "position") == 0) c.position = floatRange(atts);
            else if (std::strcmp(name, "orientation") == 0) c.orientation = floatRange(atts);
            else if (std::strcmp(name, "pitch") == 0) c.pitch = floatRange(atts);
            else if (std::strcmp(name, "gravity") == 0) c.gravity = floatRange(atts);
            else if (std::strcmp(name, "relativeLevel") == 0) c.relativeLevel = intRange(atts);
            else if (std::strcmp(name, "levelRange") == 0) c.levelRange = intRange(atts);
            else if (std::strcmp(name, "count") == 0) c.count = intRange(atts);
        } else if (inLeaf) {
            TreeLeafDesign& f = leaf;
            if (std::strcmp(name, "width") == 0) f.width = floatRange(atts);
            else if (std::strcmp(name, "height") == 0) f.height = floatRange(atts);
            else if (std::strcmp(name, "scale") == 0) f.scale = floatRange(atts);
            else if (std::strcmp(name, "position") == 0) f.position = floatRange(atts);
            else if (std::strcmp(name, "roll") == 0) f.roll = floatRange(atts);
            else if (std::strcmp(name, "anchor") == 0) f.anchor = floatRange(atts);
            else if (std::strcmp(name, "levelRange") == 0) f.levelRange = intRange(atts);
            else if (std::strcmp(name, "count") == 0) f.count = intRange(atts);
            else if (std::strcmp(name, "red") == 0) f.red = intRange(atts);
            else if (std::strcmp(name, "green") == 0) f.green = intRange(atts);
            else if (std::strcmp(name, "blue") == 0) f.blue = intRange(atts);
            else if (std::strcmp(name, "alpha") == 0) f.alpha = intRange(atts);
            else if (std::strcmp(name, "axis") == 0) {
                readAxis(attribute(atts, "value"), f.axis);
                f.hasAxis = true;
            }
        } else {
            if (std::strcmp(name, "length") == 0) branch.length = floatRange(atts);
            else if (std::strcmp(name, "radius") == 0) branch.radius = floatRange(atts);
            else if (std::strcmp(name, "radiusEnd") == 0) branch.radiusEnd = floatRange(atts);
            else if (std::strcmp(name, "child") == 0 && !selfClosing()) {
                child = TreeChildDesign{};
                child.branchRef = toInt(attribute(atts, "ref"));
                // The attribute gives a fixed level first. A relativeLevel element inside the
                // child arrives later and replaces it.
                if (const char* l = attribute(atts, "level")) child.relativeLevel = ValueRangeI::of(toInt(l));
                inChild = true;
                return Opened::Child;
            } else if (std::strcmp(name, "leaf") == 0 && !selfClosing()) {
                leaf = TreeLeafDesign{};
                if (const char* l = attribute(atts, "level")) leaf.levelRange = ValueRangeI::of(toInt(l));
                inLeaf = true;
                return Opened::Leaf;
            }
        }
        return Opened::Nothing;
    }

    void end()
    {
        if (open.empty()) return;
        // Children and leaves go into the branch still being read, so their end tags have to come
        // before the branch's own, as XML nesting ensures.
        const Opened o = open.back();
        open.pop_back();
        switch (o) {
        case Opened::Branch: branches.push_back(std::move(branch)); inBranch = false; break;
        case Opened::Child: branch.children.push_back(child); inChild = false; break;
        case Opened::Leaf: branch.leaves.push_back(leaf); inLeaf = false; break;
        case Opened::Nothing: break;
        }
    }

    static void onStart(void* self, const XML_Char* name, const XML_Char** atts)
    {
        auto* r = static_cast<Reader*>(self);
        // Every element is pushed, even an ignored one. Expat also reports an end for a
        // self-closing element, so pushes and pops stay paired.
        r->open.push_back(r->start(name, atts));
    }
    static void onEnd(void* self, const XML_Char*) { static_cast<Reader*>(self)->end(); }
};

} // namespace

bool readTreeDesign(const char* text, std::size_t size, TreeDesign& design)
{
    if (!text || size == 0 || size > kMaxTreeDesignBytes) return false;
    Reader r;
    r.text = text;
    r.size = size;
    r.parser = XML_ParserCreate(nullptr);
    if (!r.parser) return false;
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, &Reader::onStart, &Reader::onEnd);
    // XML_TRUE marks this as the final piece, so a document that breaks off early fails here.
    const bool ok = XML_Parse(r.parser, text, static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(r.parser);
    if (!ok) return false;
    design.rootId = r.rootId;
    // A document that gives no levels keeps the earlier setting, while the root id is taken from
    // each document read.
    if (r.levelsSet) design.levels = r.levels;
    for (TreeBranchDesign& b : r.branches) design.branches.push_back(std::move(b));
    design.reindex();
    return true;
}

} // namespace kelvane

/*
 * Reads a node's transform block and supplies the line tests that object parsers share. A parser
 * such as Shape::parse offers each line to these helpers in turn. On a transform line,
 * readTransform lets NodeTM::read take its lines from the same File, then stores the result on the
 * object.
 */
#include "game/ase/AseObject.h"

#include "game/ase/AseBlock.h"
#include "game/ase/AseTokens.h"

namespace kelvane::ase {

void NodeTM::read(File& file)
{
    readBlock(file, [this](const char* line) {
        if (readQuoted(line, "*NODE_NAME", name, kNameSet)) return false;
        if (readInts(line, "*INHERIT_POS", 3, inheritPos)) return false;
        if (readInts(line, "*INHERIT_ROT", 3, inheritRot)) return false;
        if (readInts(line, "*INHERIT_SCL", 3, inheritScl)) return false;
        if (readFloats(line, "*TM_ROW0", 3, row0)) return false;
        if (readFloats(line, "*TM_ROW1", 3, row1)) return false;
        if (readFloats(line, "*TM_ROW2", 3, row2)) return false;
        if (readFloats(line, "*TM_ROW3", 3, row3)) return false;
        if (readFloats(line, "*TM_POS", 3, pos)) return false;
        if (readFloats(line, "*TM_ROTAXIS", 3, rotAxis)) return false;
        if (readFloats(line, "*TM_ROTANGLE", 1, &rotAngle)) return false;
        // Keys match as substrings, and *TM_SCALE also begins *TM_SCALEAXIS and *TM_SCALEAXISANG,
        // so the longer key has to be ruled out. Otherwise "*TM_SCALEAXIS 0 0 1" would be read as
        // a scale from the tokens "AXIS", "0" and "0", overwriting it with zeros.
        if (has(line, "*TM_SCALE") && !has(line, "*TM_SCALEAXIS")) {
            readFloats(line, "*TM_SCALE", 3, scale);
            return false;
        }
        if (has(line, "*TM_SCALEAXIS") && !has(line, "*TM_SCALEAXISANG")) {
            readFloats(line, "*TM_SCALEAXIS", 3, scaleAxis);
            return false;
        }
        readFloats(line, "*TM_SCALEAXISANG", 1, &scaleAxisAngle);
        return false;
    });
}

bool Object::readName(const char* line) { return readQuoted(line, "*NODE_NAME", name, kNameSet); }

bool Object::readParent(const char* line) { return readQuoted(line, "*NODE_PARENT", parent, kPathSet); }

bool Object::readTransform(File& file, const char* line)
{
    if (!has(line, "*NODE_TM")) return false;
    return nested(file, [&] {
        auto tm = std::make_unique<NodeTM>();
        tm->read(file);
        transforms.push_back(std::move(tm));
    });
}

} // namespace kelvane::ase

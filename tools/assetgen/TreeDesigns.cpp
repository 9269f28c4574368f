/*
 * Holds the XML text of four tree designs as raw string literals private to this unit and hands
 * them out by number through one lookup function. Each text is a chain: the root names branch 0,
 * and child entries name a later branch by its id, so ids and refs within one text have to agree,
 * and the last branch has no child. An XML declaration must be the very first characters of a
 * document, so each literal begins straight after its opening parenthesis, with no line break. A
 * closing parenthesis followed by a double quote anywhere inside would end the literal early.
 */
#include "tools/assetgen/TreeDesigns.h"

namespace kelvane::assetgen {

namespace {

// A slim white-barked tree: a straight trunk with short upward limbs from a
// third of its height, a narrow oval crown of small round leaves.
const char* const kAspen = R"(<?xml version="1.0" encoding="UTF-8"?>
<tree name="Aspen">
  <root ref="0" levels="4"/>
  <branch id="0">
    <length min="135" max="150"/>
    <radius min="3.6" max="4.2"/>
    <radiusEnd value="0.15"/>
    <child ref="1">
      <count min="16" max="20"/>
      <position min="0.32" max="0.97"/>
      <orientation min="125" max="150"/>
      <pitch min="30" max="48"/>
      <lengthScale min="0.8" max="1.05"/>
      <radiusScale value="1"/>
    </child>
  </branch>
  <branch id="1">
    <length min="30" max="42"/>
    <radius min="1.6" max="1.9"/>
    <radiusEnd value="0.35"/>
    <child ref="2">
      <count min="3" max="4"/>
      <position min="0.3" max="1"/>
      <orientation min="100" max="160"/>
      <pitch min="25" max="45"/>
      <lengthScale min="0.75" max="1"/>
    </child>
    <leaf>
      <levelRange min="3" max="3"/>
      <count min="1" max="2"/>
      <position min="0.5" max="1"/>
      <width min="15" max="18"/>
      <height min="15" max="18"/>
      <red min="215" max="250"/>
      <green min="225" max="255"/>
      <blue min="170" max="215"/>
    </leaf>
  </branch>
  <branch id="2">
    <length min="14" max="20"/>
    <radius min="1.1" max="1.3"/>
    <radiusEnd value="0.3"/>
    <child ref="3">
      <count min="2" max="3"/>
      <position min="0.3" max="1"/>
      <pitch min="25" max="50"/>
      <lengthScale min="0.8" max="1"/>
    </child>
    <leaf>
      <count min="1" max="2"/>
      <position min="0.3" max="1"/>
      <width min="14" max="17"/>
      <height min="14" max="17"/>
      <red min="215" max="250"/>
      <green min="225" max="255"/>
      <blue min="170" max="215"/>
    </leaf>
  </branch>
  <branch id="3">
    <length min="9" max="13"/>
    <radius value="0.8"/>
    <leaf>
      <count min="2" max="3"/>
      <position min="0.4" max="1"/>
      <width min="13" max="16"/>
      <height min="13" max="16"/>
      <red min="215" max="255"/>
      <green min="225" max="255"/>
      <blue min="160" max="215"/>
    </leaf>
  </branch>
</tree>
)";

// A broad tree: a short thick trunk that parts into a few heavy limbs
// spreading wide and bending, a dense round crown of lobed dark leaves.
const char* const kOak = R"(<?xml version="1.0" encoding="UTF-8"?>
<tree name="Oak">
  <root ref="0" levels="4"/>
  <branch id="0">
    <length min="46" max="54"/>
    <radius min="7" max="8"/>
    <radiusEnd value="0.6"/>
    <child ref="1">
      <count min="5" max="6"/>
      <position min="0.55" max="1"/>
      <orientation min="60" max="85"/>
      <pitch min="28" max="58"/>
      <lengthScale min="0.85" max="1.1"/>
      <radiusScale value="0.9"/>
    </child>
  </branch>
  <branch id="1">
    <length min="62" max="78"/>
    <radius min="4.5" max="5.2"/>
    <radiusEnd value="0.35"/>
    <child ref="2">
      <count min="5" max="6"/>
      <position min="0.25" max="1"/>
      <orientation min="110" max="170"/>
      <pitch min="30" max="60"/>
      <gravity min="0.05" max="0.15"/>
      <lengthScale min="0.8" max="1"/>
    </child>
  </branch>
  <branch id="2">
    <length min="28" max="36"/>
    <radius min="2.2" max="2.6"/>
    <radiusEnd value="0.35"/>
    <child ref="3">
      <count min="3" max="4"/>
      <position min="0.3" max="1"/>
      <pitch min="30" max="60"/>
      <lengthScale min="0.8" max="1"/>
    </child>
    <leaf>
      <count min="1" max="2"/>
      <position min="0.4" max="1"/>
      <width min="17" max="21"/>
      <height min="17" max="21"/>
      <red min="200" max="240"/>
      <green min="215" max="250"/>
      <blue min="170" max="210"/>
    </leaf>
  </branch>
  <branch id="3">
    <length min="12" max="16"/>
    <radius value="1.2"/>
    <leaf>
      <count min="2" max="3"/>
      <position min="0.3" max="1"/>
      <width min="16" max="20"/>
      <height min="16" max="20"/>
      <red min="200" max="245"/>
      <green min="215" max="255"/>
      <blue min="170" max="215"/>
    </leaf>
  </branch>
</tree>
)";

// A tall conifer: a straight trunk to the tip with whorls of level, drooping
// branches, long at the foot of the crown and short near the top, and dark
// needle tufts.
const char* const kPine = R"(<?xml version="1.0" encoding="UTF-8"?>
<tree name="Pine">
  <root ref="0" levels="3"/>
  <branch id="0">
    <length min="165" max="180"/>
    <radius min="4.2" max="4.8"/>
    <radiusEnd value="0.08"/>
    <child ref="1">
      <count min="9" max="10"/>
      <position min="0.18" max="0.45"/>
      <orientation min="125" max="150"/>
      <pitch min="78" max="92"/>
      <gravity min="0.12" max="0.2"/>
      <lengthScale min="0.9" max="1.05"/>
    </child>
    <child ref="1">
      <count min="9" max="10"/>
      <position min="0.45" max="0.72"/>
      <orientation min="125" max="150"/>
      <pitch min="70" max="85"/>
      <gravity min="0.1" max="0.16"/>
      <lengthScale min="0.62" max="0.74"/>
    </child>
    <child ref="1">
      <count min="8" max="9"/>
      <position min="0.72" max="0.96"/>
      <orientation min="125" max="150"/>
      <pitch min="55" max="70"/>
      <lengthScale min="0.3" max="0.42"/>
    </child>
    <leaf>
      <count value="2"/>
      <position min="0.93" max="1"/>
      <width min="12" max="14"/>
      <height min="14" max="16"/>
      <roll min="-15" max="15"/>
      <red min="190" max="220"/>
      <green min="210" max="240"/>
      <blue min="200" max="230"/>
    </leaf>
  </branch>
  <branch id="1">
    <length min="48" max="56"/>
    <radius min="1.5" max="1.8"/>
    <radiusEnd value="0.3"/>
    <child ref="2">
      <count min="5" max="6"/>
      <position min="0.25" max="0.95"/>
      <orientation min="150" max="210"/>
      <pitch min="40" max="60"/>
      <lengthScale min="0.8" max="1"/>
    </child>
    <leaf>
      <count min="2" max="3"/>
      <position min="0.2" max="1"/>
      <width min="13" max="16"/>
      <height min="11" max="14"/>
      <red min="190" max="225"/>
      <green min="205" max="240"/>
      <blue min="195" max="230"/>
    </leaf>
  </branch>
  <branch id="2">
    <length min="11" max="15"/>
    <radius value="0.7"/>
    <leaf>
      <count min="1" max="2"/>
      <position min="0.4" max="1"/>
      <width min="12" max="15"/>
      <height min="10" max="13"/>
      <red min="190" max="225"/>
      <green min="205" max="240"/>
      <blue min="195" max="230"/>
    </leaf>
  </branch>
</tree>
)";

// A weeping tree by the water: a short stout trunk, limbs that rise and arch
// outwards, and long thin twigs hanging in curtains of narrow leaves.
const char* const kWillow = R"(<?xml version="1.0" encoding="UTF-8"?>
<tree name="Willow">
  <root ref="0" levels="4"/>
  <branch id="0">
    <length min="44" max="52"/>
    <radius min="6.5" max="7.5"/>
    <radiusEnd value="0.55"/>
    <child ref="1">
      <count min="5" max="6"/>
      <position min="0.6" max="1"/>
      <orientation min="60" max="80"/>
      <pitch min="22" max="42"/>
      <lengthScale min="0.9" max="1.1"/>
      <radiusScale value="0.85"/>
    </child>
  </branch>
  <branch id="1">
    <length min="58" max="70"/>
    <radius min="3.8" max="4.4"/>
    <radiusEnd value="0.35"/>
    <child ref="2">
      <count min="4" max="5"/>
      <position min="0.3" max="1"/>
      <orientation min="100" max="170"/>
      <pitch min="35" max="60"/>
      <gravity min="0.25" max="0.4"/>
      <lengthScale min="0.8" max="1"/>
    </child>
  </branch>
  <branch id="2">
    <length min="30" max="38"/>
    <radius min="1.8" max="2.1"/>
    <radiusEnd value="0.4"/>
    <child ref="3">
      <count min="3" max="4"/>
      <position min="0.3" max="1"/>
      <pitch min="60" max="95"/>
      <gravity min="0.8" max="1.1"/>
      <lengthScale min="0.85" max="1"/>
    </child>
    <leaf>
      <count min="2" max="3"/>
      <position min="0.5" max="1"/>
      <width min="7" max="9"/>
      <height min="34" max="44"/>
      <axis value="0, 1, 0"/>
      <anchor value="-0.8"/>
      <roll min="-6" max="6"/>
      <red min="215" max="250"/>
      <green min="225" max="255"/>
      <blue min="160" max="200"/>
    </leaf>
  </branch>
  <branch id="3">
    <length min="22" max="30"/>
    <radius value="0.7"/>
    <leaf>
      <count min="2" max="3"/>
      <position min="0.2" max="1"/>
      <width min="7" max="9"/>
      <height min="30" max="40"/>
      <axis value="0, 1, 0"/>
      <anchor value="-0.8"/>
      <roll min="-6" max="6"/>
      <red min="215" max="250"/>
      <green min="225" max="255"/>
      <blue min="160" max="200"/>
    </leaf>
  </branch>
</tree>
)";

} // namespace

// Maps a design number to its text. The numbering is shared with the viewer, which passes one
// index for a design's name, pictures and seed, so reordering the cases would pair a shape with
// another design's bark and leaves. A further design needs a new case here, a larger
// kTreeDesignCount and a higher bound in the viewer's loop, which has its own literal 4. The
// returned pointer refers to a literal that lives as long as the program, so callers may keep it
// and must not free it.
const char* treeDesignXml(int index) {
    switch (index) {
    // Four levels, matching the chain of branches 0, 1, 2 and 3. The trunk, 135 to 150 long,
    // carries limbs of only 30 to 42, and that ratio keeps the crown narrow. Leaves are listed on
    // the three outer branches and shrink outwards, from 15 to 18 wide on branch 1 to 13 to 16 on
    // branch 3. The leaf entry of branch 1 is the only one in the four designs with a levelRange,
    // and both its ends are 3, so changing the root's levels calls for a look at that entry too.
    case 0: return kAspen;
    // Here the proportions are the reverse of the first design: the trunk is 46 to 54 long and its
    // limbs 62 to 78, so the limbs and not the trunk set the size of the crown. The few heavy
    // limbs start at 0.55 of the trunk or higher. Only branches 2 and 3 list leaves, which leaves
    // trunk and limbs bare, and only the entry from branch 1 to branch 2 has a gravity, a slight
    // one of 0.05 to 0.15.
    case 1: return kOak;
    // Three levels, since the chain ends at branch 2. The trunk names branch 1 three times, in
    // position bands that meet without a gap: 0.18 to 0.45, 0.45 to 0.72 and 0.72 to 0.96. The
    // lengthScale falls from band to band, from about 1 through about 0.7 to about 0.36, which
    // gives the crown its taper from a single limb description. Move the border of one band and
    // its neighbour must move too, or the whorls overlap or leave bare trunk. The trunk's own two
    // leaves sit above the last band, from 0.93 up, and cover the tip.
    case 2: return kPine;
    // The hanging look comes from gravity that grows along the chain: none from trunk to limbs,
    // 0.25 to 0.4 on branch 2 and 0.8 to 1.1 on branch 3. The leaves are strips 7 to 9 wide and 30
    // to 44 high, and they alone in the four designs set an axis, the vertical one, and an anchor.
    // Their roll stays within 6 either way, so that neighbouring strips hang nearly parallel.
    case 3: return kWillow;
    }
    // Reached for an index outside 0 to 3, such as -1 or 4. The result is still a valid pointer
    // and not null, so a caller has to check the range itself if it wants to notice.
    return "";
}

} // namespace kelvane::assetgen

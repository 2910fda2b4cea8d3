// The colours of the map picture. The eight colours of Okabe and Ito's
// palette ("Color Universal Design", 2008), chosen to stay apart for
// people with any common colour vision deficiency, plus neutral greys
// and white, which every reader tells apart by lightness.
#pragma once

#include "emu/disk_defs.h"
#include "tools/raster.h"

namespace rz::palette {

// Okabe and Ito's eight.
constexpr Rgb kBlack{0x00, 0x00, 0x00}, kOrange{0xE6, 0x9F, 0x00}, kSkyBlue{0x56, 0xB4, 0xE9},
    kBluishGreen{0x00, 0x9E, 0x73}, kYellow{0xF0, 0xE4, 0x42}, kBlue{0x00, 0x72, 0xB2},
    kVermillion{0xD5, 0x5E, 0x00}, kReddishPurple{0xCC, 0x79, 0xA7};
// White and the greys.
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF}, kLightGrey{0xBB, 0xBB, 0xBB}, kDarkGrey{0x55, 0x55, 0x55};

// What a sector is, the whole cell unless a mark covers part of it.
constexpr Rgb kUnformatted = kLightGrey;
constexpr Rgb kFormatted = kSkyBlue;   // a unit's sector, formatted
constexpr Rgb kAlternate = kBlue;      // the alternate area, formatted
constexpr Rgb kAlternateUsed = kYellow; // the alternate of a listed sector
// The marks: listed in block 0's record, ID flagged bad.
constexpr Rgb kMark = kBlack;
constexpr Rgb kBackground = kWhite, kInk = kBlack; // the picture's ground and its text

// The defect kinds one by one, in the order the legend lists them.
constexpr DefectKind kBaseDefectKinds[] = {DefectKind::uncorrectable, DefectKind::correctable, DefectKind::no_id,
                                           DefectKind::no_dam,        DefectKind::abort,       DefectKind::write_fault,
                                           DefectKind::intermittent,  DefectKind::partial};

// A media defect, in the top third of its sector's cell; kinds joined
// with + take the colour of the first of them in that order.
inline Rgb defect_colour(DefectKind k) {
  for (DefectKind one : kBaseDefectKinds)
    if (has(k, one)) {
      k = one;
      break;
    }
  switch (k) {
    case DefectKind::uncorrectable: return kVermillion;
    case DefectKind::correctable: return kOrange;
    case DefectKind::no_id: return kReddishPurple;
    case DefectKind::no_dam: return kBluishGreen;
    case DefectKind::abort: return kDarkGrey;
    case DefectKind::write_fault: return kWhite;
    case DefectKind::intermittent: return Rgb{0x99, 0x99, 0x99};
    case DefectKind::partial: return Rgb{0x77, 0x77, 0x77};
    default: return Rgb{0x99, 0x99, 0x99};
  }
}

} // namespace rz::palette

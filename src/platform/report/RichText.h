#pragma once

#include "PreparedPage.h"

#include <QString>

#include <vector>

// Rich text memos (docs/templates.md, "Rich text"): runs of one font each,
// written in a small markup, laid out as plain text items so that every
// output (painters, PDF text, JPEG, RTF, Excel) shows them.
namespace TfrxRichText {

struct TRun {
    QString Text;
    TfrxFont Font;
};

// The runs of `markup` (<b>, <i>, <u>, <font color="#rrggbb" size="12">,
// their end tags, &lt; &gt; &amp; for the signs), each from `base` as the
// tags around it change it. Throws EExpressionError with a Turkish message
// for markup that is not well formed or a tag or attribute it does not know.
std::vector<TRun> Parse(const QString& markup, const TfrxFont& base);

// The runs in `rect` (mm): words wrapped at the right edge, lines broken at
// line feeds, each piece of a run on a line one text item, the pieces of a
// line on one baseline. Nothing below the rect's bottom is left out: the
// memo does not stretch.
std::vector<TfrxTextItem> LayOut(const std::vector<TRun>& runs, const QRectF& rect);

}  // namespace TfrxRichText

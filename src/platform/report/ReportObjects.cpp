/*
 * Copies, compares and looks up template objects. A band's copy gives it a fresh clone of each
 * view it owns, and band equality compares views pairwise through their virtual Equals. Variables
 * keep insertion order; category items (names beginning with a blank) are skipped by SetValue and
 * Find, and a category already present is not added again.
 */
#include "ReportObjects.h"

#include <algorithm>

bool TfrxView::SameBase(const TfrxView& other) const
{
    return Name == other.Name && Left == other.Left && Top == other.Top && Width == other.Width
           && Height == other.Height && Visible == other.Visible && Foreign == other.Foreign;
}

TfrxBand::TfrxBand(const TfrxBand& other)
    : Kind(other.Kind), Name(other.Name), Height(other.Height), DataSetName(other.DataSetName),
      StartNewPage(other.StartNewPage), Condition(other.Condition), KeepTogether(other.KeepTogether),
      ReprintOnNewPage(other.ReprintOnNewPage), Child(other.Child), PrintOnFirstPage(other.PrintOnFirstPage),
      PrintOnLastPage(other.PrintOnLastPage), OutlineText(other.OutlineText), Foreign(other.Foreign)
{
    // Objects owns its views through unique_ptr, so each is cloned through its own Clone, keeping
    // the view's derived kind, rather than shared.
    Objects.reserve(other.Objects.size());
    for (const auto& object : other.Objects)
        Objects.push_back(object->Clone());
}

TfrxBand& TfrxBand::operator=(const TfrxBand& other)
{
    // Builds a deep copy and move-assigns it, so the views are cloned once; the self-check skips
    // that work for self-assignment.
    if (this != &other)
        *this = TfrxBand(other);
    return *this;
}

bool TfrxBand::operator==(const TfrxBand& other) const
{
    // The four-iterator std::equal is false when the object counts differ, so no view is read past
    // the shorter list.
    return Kind == other.Kind && Name == other.Name && Height == other.Height && DataSetName == other.DataSetName
           && StartNewPage == other.StartNewPage && Condition == other.Condition
           && KeepTogether == other.KeepTogether && ReprintOnNewPage == other.ReprintOnNewPage && Child == other.Child
           && PrintOnFirstPage == other.PrintOnFirstPage && PrintOnLastPage == other.PrintOnLastPage
           && Foreign == other.Foreign
           && OutlineText == other.OutlineText
           && std::equal(Objects.begin(), Objects.end(), other.Objects.begin(), other.Objects.end(),
                         [](const auto& a, const auto& b) { return a->Equals(*b); });
}

const TfrxBand* TfrxReportPage::FindBand(TfrxBandKind kind) const
{
    const auto band = std::find_if(Bands.begin(), Bands.end(), [&](const TfrxBand& b) { return b.Kind == kind; });
    // Points into Bands, so it is only valid until that vector reallocates.
    return band == Bands.end() ? nullptr : &*band;
}

void TfrxVariables::AddItem(const QString& name, const QString& value)
{
    AddItem(TfrxVariable{name, value, {}});
}

void TfrxVariables::AddItem(TfrxVariable item)
{
    // The program adds its own category each time it loads a template; a
    // template saved with it already holds it.
    if (item.IsCategory()
        && std::any_of(items_.begin(), items_.end(), [&](const TfrxVariable& v) { return v.Name == item.Name; }))
        return;
    items_.push_back(std::move(item));
}

void TfrxVariables::SetValue(const QString& name, const QString& value)
{
    // Matches names case-sensitively while Find ignores case, so SetValue("total") beside an item
    // "Total" appends a second item.
    const auto item = std::find_if(items_.begin(), items_.end(),
                                   [&](const TfrxVariable& v) { return !v.IsCategory() && v.Name == name; });
    if (item == items_.end())
        AddItem(name, value);
    else
        item->Value = value;
}

const TfrxVariable* TfrxVariables::Find(const QString& name) const
{
    const auto item = std::find_if(items_.begin(), items_.end(), [&](const TfrxVariable& v) {
        return !v.IsCategory() && v.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return item == items_.end() ? nullptr : &*item;
}

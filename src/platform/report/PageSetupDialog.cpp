/*
 * Edits a report page's paper, orientation and margins: five listed portrait papers plus one entry
 * for a paper of its own, whose sides are typed in. The constructor selects the listed paper that
 * matches the page, or fills the own entry from it. PaperChosen keeps the width and height boxes
 * in step with the chosen row. ApplyTo copies every control back to the page, and ExecutePageSetup
 * runs the dialog modally or through the hook held by Hook().
 */
#include "PageSetupDialog.h"

#include "FormButtons.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

#include <array>

namespace {

struct TPaper {
    const char* Name;
    double Width;  // mm, portrait
    double Height;
};

// The sizes are portrait. PaperChosen indexes this array by combo row, so its order must match the
// combo's first rows.
constexpr std::array<TPaper, 5> Papers{{
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"A5", 148, 210},
    {"Letter", 215.9, 279.4},
    {"Legal", 215.9, 355.6},
}};

const QString OwnPaperText = QStringLiteral("Özel");
// What a paper of its own is called in a template unless it has a name of its own.
const QString CustomPaperName = QStringLiteral("Custom");

// Created on first use, so the hook exists whenever a scope or ExecutePageSetup first reaches it.
TfrxPageSetupHook& Hook()
{
    static TfrxPageSetupHook hook;
    return hook;
}

}  // namespace

TfrxPageSetupDialog::TfrxPageSetupDialog(const TfrxReportPage& page, QWidget* parent)
    : QDialog(parent), paper_(new QComboBox(this)), portrait_(new QRadioButton(QStringLiteral("&Dikey"), this)),
      landscape_(new QRadioButton(QStringLiteral("&Yatay"), this))
{
    setWindowTitle(QStringLiteral("Sayfa Ayarları"));
    setAccessibleName(windowTitle());

    int current = -1;
    for (const TPaper& paper : Papers) {
        paper_->addItem(QStringLiteral("%1 (%2 x %3 mm)").arg(QString::fromLatin1(paper.Name)).arg(paper.Width).arg(paper.Height),
                        QString::fromLatin1(paper.Name));
        if (qFuzzyCompare(paper.Width, page.PaperWidth) && qFuzzyCompare(paper.Height, page.PaperHeight))
            current = paper_->count() - 1;
    }
    // Last, a paper of its own: the page's when it is none of the above (its name kept).
    if (current < 0) {
        // No listed paper matched, for example 100 x 150 mm. The extra row shows the page's own
        // sides and carries its PaperSize name, or "Custom" when that is empty, and it becomes the
        // selection.
        paper_->addItem(QStringLiteral("%1 (%2 x %3 mm)").arg(OwnPaperText).arg(page.PaperWidth).arg(page.PaperHeight),
                        page.PaperSize.isEmpty() ? CustomPaperName : page.PaperSize);
        current = paper_->count() - 1;
    } else {
        // A listed paper matched, so the own entry carries no sizes; choosing it keeps whatever
        // the boxes last held.
        paper_->addItem(OwnPaperText, CustomPaperName);
    }
    paper_->setCurrentIndex(current);
    paper_->setAccessibleName(QStringLiteral("Kağıt"));
    (page.Orientation == TfrxOrientation::poPortrait ? portrait_ : landscape_)->setChecked(true);
    portrait_->setAccessibleName(QStringLiteral("Dikey"));
    landscape_->setAccessibleName(QStringLiteral("Yatay"));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Kağıt:"), paper_);
    width_ = SideBox(QStringLiteral("Kağıt genişliği"), page.PaperWidth);
    height_ = SideBox(QStringLiteral("Kağıt yüksekliği"), page.PaperHeight);
    form->addRow(QStringLiteral("&Genişlik (mm):"), width_);
    form->addRow(QStringLiteral("Yü&kseklik (mm):"), height_);
    // Connected and called only once width_ and height_ exist, since PaperChosen uses both. The
    // call also disables the boxes when a listed paper is current.
    connect(paper_, &QComboBox::currentIndexChanged, this, &TfrxPageSetupDialog::PaperChosen);
    PaperChosen();
    auto* orientation = new QGroupBox(QStringLiteral("Yönlendirme"), this);
    orientation->setAccessibleName(orientation->title());
    auto* orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->addWidget(portrait_);
    orientationLayout->addWidget(landscape_);
    form->addRow(orientation);
    left_ = MarginBox(QStringLiteral("Sol kenar boşluğu"), page.LeftMargin);
    top_ = MarginBox(QStringLiteral("Üst kenar boşluğu"), page.TopMargin);
    right_ = MarginBox(QStringLiteral("Sağ kenar boşluğu"), page.RightMargin);
    bottom_ = MarginBox(QStringLiteral("Alt kenar boşluğu"), page.BottomMargin);
    form->addRow(QStringLiteral("S&ol (mm):"), left_);
    form->addRow(QStringLiteral("Ü&st (mm):"), top_);
    form->addRow(QStringLiteral("S&ağ (mm):"), right_);
    form->addRow(QStringLiteral("&Alt (mm):"), bottom_);

    AddOkCancel(*this, *form);
}

// Margins run from 0 to 100 mm with one decimal; setValue clamps a page value outside that range,
// so applying can change it.
QDoubleSpinBox* TfrxPageSetupDialog::MarginBox(const QString& name, double value)
{
    auto* box = new QDoubleSpinBox(this);
    box->setAccessibleName(name);
    box->setDecimals(1);
    box->setRange(0, 100);
    box->setValue(value);
    return box;
}

// Sides run from 20 to 2000 mm, and values outside that range are clamped the same way.
QDoubleSpinBox* TfrxPageSetupDialog::SideBox(const QString& name, double value)
{
    auto* box = new QDoubleSpinBox(this);
    box->setAccessibleName(name);
    box->setDecimals(1);
    box->setRange(20, 2000);
    box->setValue(value);
    return box;
}

void TfrxPageSetupDialog::PaperChosen()
{
    const int index = paper_->currentIndex();
    // Every row past the listed papers is the own entry. For a listed paper the boxes get its
    // portrait sides, for example A5 sets 148 and 210 whatever the orientation.
    const bool own = index >= int(Papers.size());
    width_->setEnabled(own);
    height_->setEnabled(own);
    if (!own) {
        width_->setValue(Papers[index].Width);
        height_->setValue(Papers[index].Height);
    }
}

void TfrxPageSetupDialog::ApplyTo(TfrxReportPage& page) const
{
    // The item data is a listed paper's name, the page's kept name, or "Custom"; the sides are
    // stored as the boxes show them.
    page.PaperSize = paper_->currentData().toString();
    page.PaperWidth = width_->value();
    page.PaperHeight = height_->value();
    page.Orientation = landscape_->isChecked() ? TfrxOrientation::poLandscape : TfrxOrientation::poPortrait;
    page.LeftMargin = left_->value();
    page.TopMargin = top_->value();
    page.RightMargin = right_->value();
    page.BottomMargin = bottom_->value();
}

bool ExecutePageSetup(TfrxPageSetupDialog& dialog)
{
    return ExecuteForm(Hook(), dialog);
}

TfrxPageSetupHookScope::TfrxPageSetupHookScope(TfrxPageSetupHook hook) : THookScope(Hook(), std::move(hook)) {}

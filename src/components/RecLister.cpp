/*
 * Builds a non-modal dialog with two labelled filter boxes above a grid bound to dataSource_, and
 * passes grid and window events to std::function handlers that the host can replace; the
 * constructor sets defaults. Showing the window raises OpenFiltered, opens the data set if it is
 * closed, and remembers whether it was already active, so closing shuts only what the lister
 * opened. A double-click or cell click moves the linked data set to the listed record, and a title
 * click clears the filters and changes the order.
 */
#include "RecLister.h"

#include "ComponentDialog.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int LabelHeight = 17;
constexpr int EditHeight = 21;

}  // namespace

// CreateForm runs before the default handlers are set; a host can overwrite them afterwards.
TRecLister::TRecLister(QObject* owner) : QObject(owner), dataSource_(new TDataSource(this))
{
    CreateForm();
    LocateLink = [](TRecLister& lister) { lister.DefaultLocateLink(); };
    OnCellClick = [](TRecLister& lister, const TColumn& column) { lister.DefaultCellClick(column); };
    OnTitleClick = [](TRecLister& lister, const TColumn& column) { lister.DefaultTitleClick(column); };
}

// form_ is parented to the owner widget if there is one, not to this lister, so the lister deletes
// it itself.
TRecLister::~TRecLister() { delete form_; }

void TRecLister::CreateForm()
{
    auto* form = new TComponentDialog(qobject_cast<QWidget*>(parent()));
    form_ = form;
    form->setWindowTitle(QStringLiteral("Kayıt Listesi"));
    form->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);  // sizeable, non-modal
    form->setModal(false);
    form->resize(314, 480);
    // With the starting width of 314: (314 - 16 - 4) / 2 = 147, which puts the labels at x = 8 and
    // x = 159.
    const int width = (form->width() - 2 * marginSpacing_ - lineSpacing_) / 2;

    const auto newLabel = [&](int left) {
        auto* label = new QLabel(form);
        label->setGeometry(left, marginSpacing_, width, LabelHeight);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::Button);
        return label;
    };
    label1_ = newLabel(marginSpacing_);
    label2_ = newLabel(marginSpacing_ + width + lineSpacing_);
    // editTop = 8 + 17 + 4 = 29; the grid then starts at 29 + 21 + 4 = 54, and the window height
    // becomes 54 + 346 + 8 = 408.
    const int editTop = marginSpacing_ + LabelHeight + lineSpacing_;
    const auto newEdit = [&](QLabel* label) {
        auto* edit = new QLineEdit(form);
        edit->setGeometry(label->x(), editTop, width, EditHeight);
        // Every change of text, whether typed or set, raises OpenFiltered, so the host rebuilds
        // the list on each keystroke.
        connect(edit, &QLineEdit::textChanged, this, &TRecLister::RaiseOpenFiltered);
        return edit;
    };
    edit1_ = newEdit(label1_);
    edit2_ = newEdit(label2_);

    grid_ = new TDBGrid(form);
    const int gridTop = editTop + EditHeight + lineSpacing_;
    grid_->setGeometry(marginSpacing_, gridTop, form->width() - 2 * marginSpacing_, 346);
    grid_->SetDataSource(dataSource_);
    grid_->setAccessibleName(QStringLiteral("Kayıt listesi"));
    // A double-click moves the linked record and then hides the window.
    grid_->OnDblClick = [this] {
        if (LocateLink)
            LocateLink(*this);
        Close();
    };
    grid_->OnCellClick = [this](const TColumn& column) {
        if (OnCellClick)
            OnCellClick(*this, column);
    };
    grid_->OnTitleClick = [this](const TColumn& column) {
        if (OnTitleClick)
            OnTitleClick(*this, column);
    };

    form->resize(form->width(), gridTop + grid_->height() + marginSpacing_);
    // Closing is never refused; FormClose runs first, so the data set state and the filter boxes
    // are reset on every close.
    form->CanClose = [this](int&) {
        FormClose();
        return true;
    };
    form->OnResize = [this] { FormResize(); };
    form->OnShow = [this] { FormShow(); };
}

void TRecLister::FormResize()
{
    const int gridWidth = form_->width() - 2 * marginSpacing_;
    const int gridTop = grid_->y();
    // The grid keeps its top and fills the rest of the window; the labels and edits split the
    // width in two, with the first pair keeping its x.
    grid_->setGeometry(marginSpacing_, gridTop, gridWidth, form_->height() - gridTop - marginSpacing_);
    const int width = (gridWidth - lineSpacing_) / 2;
    label1_->resize(width, LabelHeight);
    label2_->setGeometry(label1_->x() + width + lineSpacing_, label2_->y(), width, LabelHeight);
    edit1_->resize(width, EditHeight);
    edit2_->setGeometry(label2_->x(), edit2_->y(), width, EditHeight);
}

void TRecLister::FormShow()
{
    // "?" fills an empty label, so each edit gets an accessible name that is not empty.
    for (QLabel* label : {label1_, label2_}) {
        if (label->text().isEmpty())
            label->setText(QStringLiteral("?"));
    }
    // A box with no filter field is disabled, but its text still reaches OpenFiltered.
    edit1_->setEnabled(!Filter1Field.isEmpty());
    edit2_->setEnabled(!Filter2Field.isEmpty());
    edit1_->setAccessibleName(label1_->text());
    edit2_->setAccessibleName(label2_->text());
    // Each show resets the order to OrderFields, discarding any order chosen by a title click.
    OrderFieldX = OrderFields;
    RaiseOpenFiltered();
    TDataSet* list = DataSet();
    // The state is taken after OpenFiltered; if the host opened the data set there, it counts as
    // already active and stays open on close.
    isDataSetActive_ = list && list->Active();
    if (list && !list->Active())
        list->Open();
    // LocateKey only works on an open list, so it comes after the open.
    LocateKey();
}

void TRecLister::FormClose()
{
    TDataSet* list = DataSet();
    if (list && !isDataSetActive_)
        list->Close();
    edit1_->clear();
    edit2_->clear();
}

void TRecLister::RaiseOpenFiltered()
{
    if (OpenFiltered)
        OpenFiltered(*this);
}

void TRecLister::Execute()
{
    // A window that is already shown is raised and activated rather than shown again.
    if (Showing()) {
        form_->raise();
        form_->activateWindow();
        return;
    }
    Show();
}

void TRecLister::Show() { form_->show(); }

void TRecLister::Close()
{
    if (Showing())
        form_->reject();
}

bool TRecLister::Showing() const { return form_->isVisible(); }

void TRecLister::SetShowing(bool showing) { showing ? Show() : Close(); }

void TRecLister::SetTitle(const QString& title) { form_->setWindowTitle(title); }

int TRecLister::FormWidth() const { return form_->width(); }

void TRecLister::SetFormWidth(int width)
{
    // A size that has not changed is skipped; otherwise the children are laid out again at once.
    if (width != form_->width()) {
        form_->resize(width, form_->height());
        FormResize();
    }
}

int TRecLister::FormHeight() const { return form_->height(); }

void TRecLister::SetFormHeight(int height)
{
    if (height != form_->height()) {
        form_->resize(form_->width(), height);
        FormResize();
    }
}

void TRecLister::SetFilter1Label(const QString& text) { label1_->setText(text); }
void TRecLister::SetFilter2Label(const QString& text) { label2_->setText(text); }
QString TRecLister::Filter1Value() const { return edit1_->text(); }
void TRecLister::SetFilter1Value(const QString& text) { edit1_->setText(text); }
QString TRecLister::Filter2Value() const { return edit2_->text(); }
void TRecLister::SetFilter2Value(const QString& text) { edit2_->setText(text); }
void TRecLister::SetColumns(std::vector<TColumn> columns) { grid_->SetColumns(std::move(columns)); }

void TRecLister::SetKeyValue(const QVariant& value)
{
    keyValue_ = value;
    LocateKey();
}

void TRecLister::LocateKey()
{
    TDataSet* list = DataSet();
    // Without an active list, a key field and a value that is not null, locating is skipped
    // without notice.
    if (list && list->Active() && !KeyField.isEmpty() && !keyValue_.isNull())
        list->Locate(KeyField, keyValue_, KeyOptions);
}

void TRecLister::DefaultLocateLink()
{
    TDataSet* list = DataSet();
    if (KeyField.isEmpty() || !linkDataSet_ || !list || !linkDataSet_->Active() || !list->Active())
        return;
    const QVariant linked = linkDataSet_->FieldByName(KeyField).Value();
    const QVariant listed = list->FieldByName(KeyField).Value();
    // The linked data set moves only when the listed key is not null and differs from its own;
    // KeyOptions are not passed here.
    if (!listed.isNull() && listed != linked)
        linkDataSet_->Locate(KeyField, listed);
}

void TRecLister::DefaultCellClick(const TColumn&)
{
    if (LocateLink)
        LocateLink(*this);
}

void TRecLister::DefaultTitleClick(const TColumn& column)
{
    // Each clear of a box that has text emits textChanged and raises OpenFiltered with the old
    // order, so with both boxes filled the host is called three times, the last time with the new
    // order.
    edit1_->clear();
    edit2_->clear();
    OrderFieldX = column.FieldName;
    RaiseOpenFiltered();
}

/*
 * Edits the template's variables through the document, one document call per button. Each button
 * runs its edit through Try, which shows the text of a refused edit's EDesignError in the red
 * label and hides the label after a successful edit. The list is never changed directly; Fill
 * rebuilds it on each Changed signal from the document. Picking a row copies its name and value
 * into the two boxes, and the current row's stored name is what renaming, saving a value and
 * deleting act on.
 */
#include "VariablesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds each row's name exactly as stored, leading blank included, because the visible text is
// trimmed or indented.
constexpr int NameRole = Qt::UserRole + 1;

}  // namespace

TfrxVariablesDialog::TfrxVariablesDialog(TfrxDesignDocument& document, QWidget* parent)
    : QDialog(parent),
      document_(document),
      list_(new QTreeWidget(this)),
      name_(new QLineEdit(this)),
      value_(new QLineEdit(this)),
      message_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Rapor değişkenleri"));
    list_->setAccessibleName(QStringLiteral("Değişkenler"));
    list_->setHeaderLabels({QStringLiteral("Ad"), QStringLiteral("Değer")});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    name_->setAccessibleName(QStringLiteral("Ad"));
    value_->setAccessibleName(QStringLiteral("Değer"));
    value_->setPlaceholderText(QStringLiteral("bir ifade: 'metin', 12, Table1.\"Adi\""));
    message_->setAccessibleName(QStringLiteral("Hata"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00020"));
    message_->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Ad:"), name_);
    form->addRow(QStringLiteral("&Değer:"), value_);

    auto* buttons = new QGridLayout;
    buttons->addWidget(Button(QStringLiteral("Değişken &ekle"), QStringLiteral("Adı ve değeriyle yeni bir değişken"),
                              [this] { document_.AddVariable(name_->text().trimmed(), value_->text()); }),
                       0, 0);
    // A category is added as a name with one leading blank and an empty value; trimming first
    // keeps it to one blank.
    buttons->addWidget(Button(QStringLiteral("&Kategori ekle"), QStringLiteral("Adıyla yeni bir kategori başlığı"),
                              [this] { document_.AddVariable(u' ' + name_->text().trimmed(), {}); }),
                       0, 1);
    buttons->addWidget(Button(QStringLiteral("&Yeniden adlandır"), QStringLiteral("Seçilene Ad kutusundaki adı verir"),
                              [this] {
                                  const QString chosen = Selected();
                                  // The box never shows a category's blank, so it is put back here
                                  // and a renamed category stays a category.
                                  const QString prefix = chosen.startsWith(u' ') ? QStringLiteral(" ") : QString();
                                  document_.RenameVariable(chosen, prefix + name_->text().trimmed());
                              }),
                       1, 0);
    buttons->addWidget(Button(QStringLiteral("Değe&ri kaydet"), QStringLiteral("Seçilen değişkene Değer kutusundakini verir"),
                              [this] { document_.SetVariableValue(Selected(), value_->text()); }),
                       1, 1);
    QPushButton* remove = Button(QStringLiteral("&Sil"), QStringLiteral("Seçilen değişkeni ya da kategoriyi siler (Del)"),
                                 [this] { document_.DeleteVariable(Selected()); });
    remove->setShortcut(QKeySequence::Delete);
    buttons->addWidget(remove, 2, 0);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("Kapat"));
    close->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Kapat"));
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(message_);
    layout->addWidget(close);

    connect(list_, &QTreeWidget::currentItemChanged, this, &TfrxVariablesDialog::Picked);
    connect(&document_, &TfrxDesignDocument::Changed, this, &TfrxVariablesDialog::Fill);
    Fill();
}

// Auto-default is off so that Enter in a line edit does not click one of these buttons; the
// accessible name is the text without its '&' mnemonic marker.
QPushButton* TfrxVariablesDialog::Button(const QString& text, const QString& hint, const std::function<void()>& edit)
{
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);
    button->setAccessibleName(QString(text).remove(u'&'));
    button->setToolTip(hint);
    connect(button, &QPushButton::clicked, this, [this, edit] { Try(edit); });
    return button;
}

void TfrxVariablesDialog::Try(const std::function<void()>& edit)
{
    try {
        edit();
        message_->hide();
    } catch (const EDesignError& error) {
        message_->setText(error.Message());
        message_->show();
    }
}

void TfrxVariablesDialog::Fill()
{
    // Read before clear() so that the same variable, matched by stored name, is made current again
    // after the rebuild; a deleted or renamed one leaves no row current.
    const QString chosen = Chosen();
    // Without this, rebuilding and re-selecting would call Picked and overwrite what the user has
    // typed in the boxes.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const TfrxVariable& item : document_.Template().Variables.Items()) {
        auto* row = new QTreeWidgetItem(list_, {item.Name.trimmed(), item.Value});
        row->setData(0, NameRole, item.Name);
        if (item.IsCategory()) {
            QFont bold = row->font(0);
            bold.setBold(true);
            row->setFont(0, bold);
        } else {
            row->setText(0, QStringLiteral("    ") + item.Name);
        }
        if (item.Name == chosen)
            list_->setCurrentItem(row);
    }
}

void TfrxVariablesDialog::Picked()
{
    const QTreeWidgetItem* item = list_->currentItem();
    if (!item)
        return;
    // Trimmed so a category's leading blank never reaches the box.
    name_->setText(item->data(0, NameRole).toString().trimmed());
    value_->setText(item->text(1));
}

QString TfrxVariablesDialog::Chosen() const
{
    const QTreeWidgetItem* item = list_->currentItem();
    return item ? item->data(0, NameRole).toString() : QString();
}

QString TfrxVariablesDialog::Selected() const
{
    const QString chosen = Chosen();
    // Try catches this and shows it, so a button pressed with nothing chosen makes no document
    // call.
    if (chosen.isEmpty())
        throw EDesignError(QStringLiteral("Önce listeden bir değişken ya da kategori seçin"));
    return chosen;
}

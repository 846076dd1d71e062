/*
 * Shows a dialog that edits a memo's text beside a tree of the data the text may refer to, and
 * checks the text's expressions after every change. The tree's insert requests put text at the
 * cursor. CheckText runs the checker with the names drawn from the catalogue and document, shows
 * the first fault on the status line and underlines it in the text. ExecuteMemoEditor passes the
 * dialog, together with the one shared hook, to ExecuteForm.
 */
#include "MemoEditor.h"

#include "DataTree.h"

#include "platform/report/FormButtons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

TfrxMemoEditorHook& Hook()
{
    // A single hook for the whole program, shared by ExecuteMemoEditor and every
    // TfrxMemoEditorHookScope.
    static TfrxMemoEditorHook hook;
    return hook;
}

// "Satır 2, sütun 14: …": lines and columns counted from 1 as editors show them.
QString Located(const QTextDocument& document, const TfrxExpressionFault& fault)
{
    const QTextBlock block = document.findBlock(int(fault.Position));
    return QStringLiteral("Satır %1, sütun %2: %3")
        .arg(block.blockNumber() + 1)
        .arg(fault.Position - block.position() + 1)
        .arg(fault.Message);
}

}  // namespace

TfrxMemoEditor::TfrxMemoEditor(const QString& text, const TfrxDesignCatalogue& catalogue,
                               const TfrxDesignDocument& document, QWidget* parent)
    : QDialog(parent), edit_(new QPlainTextEdit(text, this)), tree_(new TfrxDataTree(catalogue, document, this)),
      status_(new QLabel(this)), names_(catalogue, document)
{
    setWindowTitle(QStringLiteral("Metin"));
    setAccessibleName(windowTitle());
    edit_->setAccessibleName(QStringLiteral("Metin"));
    edit_->setObjectName(QStringLiteral("Metin"));
    tree_->setAccessibleName(QStringLiteral("Veriler"));
    status_->setAccessibleName(QStringLiteral("İfade denetimi"));
    status_->setObjectName(QStringLiteral("Denetim"));
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("color: #b00020"));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(edit_);
    splitter->addWidget(tree_);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({480, 220});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(status_);
    layout->addWidget(OkCancelButtons(*this));
    resize(720, 420);

    connect(edit_, &QPlainTextEdit::textChanged, this, &TfrxMemoEditor::CheckText);
    connect(tree_, &TfrxDataTree::InsertRequested, this, [this](const QString& inserted) {
        edit_->insertPlainText(inserted);
        // Focus returns to the text so that typing goes on after what was inserted.
        edit_->setFocus();
    });
    edit_->moveCursor(QTextCursor::End);
    edit_->setFocus();
    // Checked once at the start so that a fault in the given text shows before any typing.
    CheckText();
}

QString TfrxMemoEditor::Text() const
{
    return edit_->toPlainText();
}

void TfrxMemoEditor::CheckText()
{
    fault_ = TfrxExpression::Check(edit_->toPlainText(), names_);
    QList<QTextEdit::ExtraSelection> marks;
    if (fault_) {
        status_->setText(Located(*edit_->document(), *fault_));
        // A fault with no length (something missing) marks the character where it was expected.
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(edit_->document());
        mark.cursor.setPosition(int(fault_->Position));
        // The underline runs from Position over Length characters; a fault at 5 with length 0
        // underlines just the character at 5.
        mark.cursor.setPosition(int(fault_->Position + std::max<qsizetype>(fault_->Length, 1)), QTextCursor::KeepAnchor);
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(Qt::red);
        marks << mark;
    } else {
        status_->clear();
    }
    // The list replaces any earlier mark, so an empty list removes the underline once the text has
    // no fault.
    edit_->setExtraSelections(marks);
}

bool ExecuteMemoEditor(TfrxMemoEditor& editor)
{
    return ExecuteForm(Hook(), editor);
}

TfrxMemoEditorHookScope::TfrxMemoEditorHookScope(TfrxMemoEditorHook hook) : THookScope(Hook(), std::move(hook)) {}

/*
 * Gives a component's dialog its frame flags and light blue window colour, and lets optional
 * callbacks veto closing and react to resizes and showing.
 */
#include "ComponentDialog.h"

TComponentDialog::TComponentDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(221, 238, 255));
    setPalette(colours);
}

void TComponentDialog::done(int result)
{
    // With no CanClose every result closes; CanClose may rewrite result before QDialog::done gets
    // it.
    if (!CanClose || CanClose(result))
        QDialog::done(result);
}

void TComponentDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (OnResize)
        OnResize();
}

void TComponentDialog::showEvent(QShowEvent* event)
{
    if (OnShow)
        OnShow();
    QDialog::showEvent(event);
}

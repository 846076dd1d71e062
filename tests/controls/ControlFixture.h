#pragma once

#include "InputSupport.h"
#include "MemoryDataSet.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// An open data set of three graduates behind a data source, and an active
// window holding the control under test beside a plain edit to move the
// focus to.
class ControlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.SetDataSet(&data);
        data.Open();
        elsewhere->setAccessibleName(QStringLiteral("Başka"));
        layout->addWidget(elsewhere);
    }

    template <class Control>
    Control* Place(Control* control)
    {
        layout->addWidget(control);
        control->SetDataSource(&source);
        ShowActive(&window);
        return control;
    }

    void Enter(QWidget* control)
    {
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
    }
    void Leave() { elsewhere->setFocus(Qt::TabFocusReason); }

    TField& FieldNamed(const QString& name) const { return data.FieldByName(name); }

    MemoryDataSet data;
    TDataSource source;
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QLineEdit* elsewhere = new QLineEdit(&window);
};

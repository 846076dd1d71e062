#pragma once

#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "platform/report/Report.h"
#include "platform/report/designer/Designer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>

#include <memory>
#include <vector>

// A template with a title band and a master data band holding three memos.
inline const QByteArray DesignerSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrxReport Version="1">
  <ReportOptions Name="Ornek" Author="Parvolenkista"/>
  <Variables>
    <Variable Name="Baslik" Value="'Liste'"/>
  </Variables>
  <Page Name="Sayfa1" Tag="1" LeftMargin="15">
    <Band Kind="ReportTitle" Name="Ust" Height="20"/>
    <Band Kind="MasterData" Name="Veri" Height="30" DataSet="Table1">
      <Memo Name="A" Left="10" Top="5" Width="20" Height="6" Text="a" HAlign="Center"/>
      <Memo Name="B" Left="40" Top="8" Width="30" Height="10" Text="b"/>
      <Memo Name="C" Left="100" Top="2" Width="10" Height="4" Text="c" FontSize="12"/>
    </Band>
  </Page>
</TfrxReport>
)";


// The designer's window shown and active on the sample, as the user works with it.
class DesignerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from what a user who never opened the designer sees.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::applicationName(),
                  QStringLiteral("Designer"))
            .clear();
        folder_.Write(QStringLiteral("Ornek.fr3"), DesignerSample);
        report_.SetFileName(folder_.Path(QStringLiteral("Ornek.fr3")));
        Open();
    }
    void Open()
    {
        designer_ = std::make_unique<TfrxDesigner>(report_, Stamp);
        designer_->show();
        designer_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(designer_.get()));
    }
    // The sample opened afresh with one memo deleted, not saved.
    void OpenChanged()
    {
        folder_.Write(QStringLiteral("Ornek.fr3"), DesignerSample);
        Open();
        SelectMemos({0});
        Key(Qt::Key_Delete);
        ASSERT_TRUE(Document().IsModified());
    }
    TfrxDesignDocument& Document() { return designer_->Document(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(designer_.get(), Qt::Key(key), modifiers);
    }
    QAction* Action(const QString& name) const { return designer_->findChild<QAction*>(name); }
    QMenu* Menu(const QString& name) const
    {
        for (QMenu* menu : designer_->findChildren<QMenu*>())
            if (menu->accessibleName() == name)
                return menu;
        return nullptr;
    }
    // Opens a menu of the menu bar and clicks one of its commands, as the user does.
    void Choose(const QString& menuName, const QString& actionName)
    {
        QMenuBar* bar = designer_->menuBar();
        QMenu* menu = Menu(menuName);
        ASSERT_NE(menu, nullptr) << menuName.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QAction* action = nullptr;
        for (QAction* item : menu->actions())
            if (item->text() == actionName)
                action = item;
        ASSERT_NE(action, nullptr) << actionName.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    void SelectMemos(const std::vector<int>& indexes) { Document().Select(MasterObjects(indexes)); }
    int ObjectCount(int band) const { return int(designer_->Document().Page().Bands.at(band).Objects.size()); }

    TestFolder folder_;
    TfrxReport report_;
    std::unique_ptr<TfrxDesigner> designer_;
};

/*
 * Opens the main window over a fresh test folder under a chosen icon theme and checks the pictures
 * on its toolbar commands, page buttons and navigator buttons. TIconWindow sets the theme and the
 * shared fGeneller::ProgDir before building the form and module, and restores both when destroyed,
 * so two windows must not be alive at once. The first test renders each command icon at several
 * sizes and pixel ratios without a theme, requiring enough coverage, a picture unlike every other
 * command's and unlike the style's standard pictures, and a distinct disabled look; it then
 * expects identical pictures under a real theme. The second saves toolbar screenshots for a person
 * to inspect and requires both themes to render the same toolbar.
 */
#include "TestSupport.h"

#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "main/fAnaForm.h"
#include "platform/controls/DBNavigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The main window of a fresh installation, under the icon theme named.
class TIconWindow {
public:
    // The current theme is stored before the change so the destructor can put it back.
    explicit TIconWindow(const QString& theme) : previousTheme_(QIcon::themeName())
    {
        QIcon::setThemeName(theme);
        // ProgDir must point at the empty test folder before the form and module are built, so the
        // window starts as a fresh installation.
        fGeneller::ProgDir = folder_.Path("");
        form = std::make_unique<TAnaForm>();
        module_ = std::make_unique<TEdbModule>(fGeneller::ProgDir);
        form->show();
    }
    // Teardown closes and frees the form before the module, then clears the shared ProgDir and
    // restores the theme so the next window starts from the same state.
    ~TIconWindow()
    {
        form->close();
        form.reset();
        module_.reset();
        fGeneller::ProgDir.clear();
        QIcon::setThemeName(previousTheme_);
    }

    // Every toolbar command and every page button, by its hint or caption.
    std::map<QString, const QAbstractButton*> Commands() const
    {
        std::map<QString, const QAbstractButton*> commands;
        // These are 21 buttons, the count the first test expects to find in the map.
        const QAbstractButton* const buttons[] = {
                 form->BtnOpenDB, form->BtnCloseDB, form->BtnDbSettings, form->BtnRepairDB, form->BtnPassword,
                 form->BtnDeleteDB, form->BtnSaveToFile, form->BtnShowManual, form->BtnHakkinda, form->BtnArama,
                 form->BtnKopyala, form->BtnYapistir, form->BtnDataGonder, form->BtnDataAktar, form->BtnKayitGoster,
                 form->BtnOgrenciAktar, form->BtnResimAktar, form->BtnBelgeBasimi, form->BtnBelgeOutJPG,
                 form->BtnBelgeDuzenle, form->BtnReportsRefresh};
        for (const QAbstractButton* button : buttons)
            commands[button->text().isEmpty() ? button->toolTip() : button->text()] = button;
        return commands;
    }

    std::unique_ptr<TAnaForm> form;

private:
    QString previousTheme_;
    TestFolder folder_;
    std::unique_ptr<TEdbModule> module_;
};

QImage Picture(const QIcon& icon, int size, qreal ratio = 1)
{
    // Converting to ARGB32 makes images comparable by value and readable with qAlpha whatever the
    // pixmap's native format; the ratio scales the device size, so 16 at 2.0 gives 32 by 32
    // pixels.
    return icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The share of pixels the picture covers.
double Covered(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 128;
    // The result is a fraction from 0 to 1; for example, 300 covered pixels in a 32 by 32 image
    // give about 0.29.
    return double(covered) / (image.width() * image.height());
}

// The toolbar as the screen shows it at the pixel ratio.
QImage ToolbarAt(QToolBar& toolBar, qreal ratio)
{
    // The pixmap is allocated in device pixels and then given its ratio, so render draws logical
    // coordinates at full resolution; a 400 by 40 toolbar at ratio 2 yields an 800 by 80 image.
    // The white fill makes transparent areas compare equal between shots.
    QPixmap shot(toolBar.size() * ratio);
    shot.setDevicePixelRatio(ratio);
    shot.fill(Qt::white);
    toolBar.render(&shot);
    return shot.toImage();
}

}  // namespace

// Each command shows a picture of its own, drawn from the program's SVG
// resources, whether the desktop has an icon theme or none: no theme icon
// (an icon name) and none of the style's stand-in pictures.
TEST(ProgramIcons, EveryCommandHasAPictureOfItsOwnWhateverTheTheme)
{
    std::map<QString, QImage> withoutTheme;
    {
        const TIconWindow window(QStringLiteral("no-such-theme"));
        std::vector<QImage> stylePictures;
        QStyle* style = QApplication::style();
        // Walks the standard pixmap enum over this range, skipping null icons, to gather the style
        // pictures that no command icon may equal.
        for (int standard = QStyle::SP_TitleBarMenuButton; standard <= int(QStyle::SP_LineEditClearButton); ++standard) {
            const QIcon icon = style->standardIcon(QStyle::StandardPixmap(standard));
            if (!icon.isNull())
                stylePictures.push_back(Picture(icon, 32));
        }
        // Guards against an empty style set, which would make the later inequality checks pass
        // trivially.
        ASSERT_GT(stylePictures.size(), 10u);
        for (const auto& [name, button] : window.Commands()) {
            SCOPED_TRACE(name.toStdString());
            const QIcon icon = button->icon();
            ASSERT_FALSE(icon.isNull());
            // An empty name shows the icon was not loaded from a theme.
            EXPECT_TRUE(icon.name().isEmpty()) << "no theme icon";
            for (const auto& [size, ratio] : {std::pair{16, 1.0}, {32, 1.0}, {16, 2.0}, {32, 2.0}}) {
                const QImage image = Picture(icon, size, ratio);
                // The image must have the full device size, for example 64 by 64 for 32 at ratio
                // 2, rather than a logical-size picture scaled up.
                EXPECT_EQ(image.size(), QSize(size, size) * ratio) << "drawn sharp at the pixel ratio";
                EXPECT_GT(Covered(image), 0.2) << size << " px at " << ratio;
            }
            const QImage picture = Picture(icon, 32);
            for (const QImage& standard : stylePictures)
                EXPECT_NE(picture, standard) << "a picture of the style";
            for (const auto& [other, otherPicture] : withoutTheme)
                EXPECT_NE(picture, otherPicture) << "the same picture as " << other.toStdString();
            // A picture is stored only after the comparison, so each command is checked against
            // all earlier ones.
            withoutTheme[name] = picture;
            EXPECT_NE(Picture(icon, 32), icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage().convertToFormat(
                                              QImage::Format_ARGB32))
                << "a disabled command looks disabled";
        }
        EXPECT_EQ(withoutTheme.size(), 21u);
        for (const TDBNavigator* navigator : {window.form->DBNavigator1, window.form->DBNavigator2})
            for (const TNavigateBtn button : AllNavButtons()) {
                const QIcon icon = navigator->Button(button)->icon();
                EXPECT_FALSE(icon.isNull()) << navigator->Hint(button).toStdString();
                // Navigator glyphs are small, so they need only 5 percent coverage at 16 pixels.
                EXPECT_GT(Covered(Picture(icon, 16)), 0.05) << navigator->Hint(button).toStdString();
            }
    }
    // A desktop with a theme shows the same pictures, not the theme's.
    const TIconWindow window(QStringLiteral("Adwaita"));
    for (const auto& [name, button] : window.Commands())
        EXPECT_EQ(Picture(button->icon(), 32), withoutTheme[name]) << name.toStdString();
    const QIcon themed = QIcon::fromTheme(QStringLiteral("document-open"));
    // The check that the program did not take the theme's picture is possible only when the theme
    // actually provides document-open.
    if (!themed.isNull()) {
        EXPECT_NE(Picture(window.form->BtnOpenDB->icon(), 32), Picture(themed, 32));
    }
}

// The toolbar for a person to look at: with the desktop's icon theme and
// without one, at normal and double pixel ratio.
TEST(ProgramIcons, ToolbarForAPersonToLookAt)
{
    // Screenshots are written to the folder above the test executable.
    const QString build = QCoreApplication::applicationDirPath() + "/../";
    std::map<qreal, QImage> first;
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("no-such-theme")}) {
        const TIconWindow window(theme);
        window.form->resize(640, 420);
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage shot = ToolbarAt(*window.form->ToolBar1, ratio);
            EXPECT_TRUE(shot.save(build + QStringLiteral("toolbar-%1-%2x.png").arg(theme).arg(ratio)));
            // The first theme's shot at each ratio is kept, and the second theme's shot must match
            // it pixel for pixel.
            if (first.contains(ratio)) {
                EXPECT_EQ(shot, first[ratio]) << "the same toolbar with and without a theme";
            }
            first[ratio] = shot;
        }
    }
}

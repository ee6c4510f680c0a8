// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a desktop with a dark theme: its colours reach the program before its application
// object sets its own, and every text still reads clearly on a board that keeps its light look.

#include "GameWindow.h"
#include "MessageBoxWatcher.h"
#include "QuickWin.h"

#include "ui/Main.h"
#include "vcl/Graphics.h"

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The least contrast for ordinary text in the Web Content Accessibility Guidelines.
constexpr double LegibleContrast = 4.5;
// Fewer pixels than this at that contrast do not make a text.
constexpr int LeastInk = 20;

// A dark desktop's colours, every role set, as a desktop's platform theme hands them to Qt.
QPalette DarkDesktopPalette()
{
    const QColor text {239, 240, 241};
    const QColor window {42, 46, 50};
    QPalette palette(text, window, QColor(70, 76, 82), QColor(20, 22, 24), QColor(35, 38, 41), text,
                     QColor(255, 255, 255), QColor(27, 30, 32), window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::AlternateBase, QColor(35, 38, 41));
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(161, 169, 177));
    palette.setColor(QPalette::Link, QColor(29, 153, 243));
    palette.setColor(QPalette::LinkVisited, QColor(155, 89, 182));
    return palette;
}

bool darkDesktopInForce = false;

// Relative luminance and contrast ratio as the Web Content Accessibility Guidelines define them.
double Luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
            + 0.0722 * linear(colour.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

struct Legibility
{
    QColor Background;
    QColor Text;
    double Contrast = 1;
    int InkPixels = 0;

    bool Legible() const { return Contrast >= LegibleContrast && InkPixels >= LeastInk; }
    QString Describe() const
    {
        return QStringLiteral("text %1 on %2: contrast %3, %4 pixels of ink")
                .arg(Text.name(), Background.name())
                .arg(Contrast, 0, 'f', 2)
                .arg(InkPixels);
    }
};

// How a text in an area reads: its background is the area's border, which the text does not
// reach, and its colour the pixel that stands out most from that.
Legibility ReadText(const QImage &image, const QRect &area)
{
    std::vector<QColor> border;
    for (int x = area.left(); x <= area.right(); ++x) {
        border.push_back(image.pixelColor(x, area.top()));
        border.push_back(image.pixelColor(x, area.bottom()));
    }
    const auto middle = border.begin() + border.size() / 2;
    std::nth_element(border.begin(), middle, border.end(),
                     [](const QColor &a, const QColor &b) { return Luminance(a) < Luminance(b); });
    Legibility read {*middle, *middle};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double contrast = Contrast(pixel, read.Background);
            if (contrast > read.Contrast) {
                read.Contrast = contrast;
                read.Text = pixel;
            }
            read.InkPixels += contrast >= LegibleContrast;
        }
    }
    return read;
}

QRect AreaOf(const QWidget &widget, const QWidget &window, int frame)
{
    return QRect(widget.mapTo(&window, QPoint()), widget.size())
            .adjusted(frame, frame, -frame, -frame);
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsAreLegible_data();
    void controlsAreLegible();
    void boardKeepsItsLightLook();
    void tokensAreLegible();
    void endOfGameMessageIsLegible();
    void winningLineStandsOut();

private:
    TFMain &Form() const { return FShown->Form(); }
    void NewGame();

    // A window of its own for each test.
    std::unique_ptr<GameWindow> FShown;
};

void TestTheme::initTestCase()
{
    QVERIFY2(darkDesktopInForce, "the dark palette never reached the application");
}

void TestTheme::init()
{
    FShown = std::make_unique<GameWindow>();
}

void TestTheme::cleanup()
{
    FShown.reset();
}

void TestTheme::controlsAreLegible_data()
{
    AddTextControlRows();
}

void TestTheme::controlsAreLegible()
{
    QFETCH(QString, control);
    QFETCH(int, frame);
    const Legibility read = ReadText(Form().grab().toImage(),
                                     AreaOf(*Form().findChild<QWidget *>(control), Form(), frame));
    QVERIFY2(read.Legible(), qPrintable(read.Describe()));
}

// White cells and a pale drop row, whatever the desktop's colours.
void TestTheme::boardKeepsItsLightLook()
{
    NewGame();
    const QImage shown = Form().grab().toImage();
    for (int col = 0; col < TPlateau::Colonnes; ++col) {
        QCOMPARE(shown.pixelColor(FShown->CellInWindow(col, 0).bottomLeft()), vcl::clInfoBk);
        for (int row = 1; row <= TPlateau::Lignes; ++row) {
            QCOMPARE(shown.pixelColor(FShown->CellInWindow(col, row).center()), vcl::clWhite);
        }
    }
}

// The hover token in the drop row, and both players' tokens on the board.
void TestTheme::tokensAreLegible()
{
    NewGame();
    FShown->PlayIn(2);
    FShown->PlayIn(4);
    const QRect hover = FShown->CellInWindow(Form().Plateau()->Colonne(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(ReadText(Form().grab().toImage(), hover).Legible(), 10000);
    const QImage shown = Form().grab().toImage();
    for (const int column : {2, 4}) {
        QCOMPARE(Form().Plateau()->Case(column, TPlateau::Lignes - 1), column == 2 ? 1 : 2);
        const Legibility read = ReadText(shown, FShown->CellInWindow(column, TPlateau::Lignes));
        QVERIFY2(read.Legible(), qPrintable(read.Describe()));
    }
}

void TestTheme::endOfGameMessageIsLegible()
{
    MessageBoxWatcher watcher;
    Legibility text;
    Legibility button;
    watcher.WhileOpen = [&](QMessageBox &box) {
        const QImage shown = box.grab().toImage();
        const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        text = ReadText(shown, AreaOf(*label, box, 0));
        button = ReadText(shown, AreaOf(*box.button(QMessageBox::Ok), box, 3));
    };
    NewGame();
    FShown->PlayIn(QuickWin);
    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Text, QStringLiteral("Joueur 1\r\nis the winner !"));
    QVERIFY2(text.Legible(), qPrintable(text.Describe()));
    QVERIFY2(button.Legible(), qPrintable(button.Describe()));
}

// The winning line's cells stand out from the others by their lightness, not their hue alone, in
// the program's own colours; every token still reads clearly.
void TestTheme::winningLineStandsOut()
{
    MessageBoxWatcher watcher;
    NewGame();
    FShown->PlayIn(QuickWin);
    QCOMPARE(watcher.Messages.size(), 1);
    const QImage shown = Form().grab().toImage();
    for (std::size_t move = 0; move < QuickWin.size(); ++move) {
        const Legibility read
                = ReadText(shown, FShown->CellInWindow(QuickWin[move], QuickWinLanding(int(move))));
        QVERIFY2(read.Legible(), qPrintable(read.Describe()));
        const bool won = move % 2 == 0;
        QCOMPARE(read.Background, won ? vcl::clHighlight : vcl::clWhite);
    }
    // The least contrast the accessibility guidelines ask of shapes that carry meaning.
    constexpr double DistinctShapes = 3.0;
    QVERIFY(Contrast(vcl::clHighlight, vcl::clWhite) >= DistinctShapes);
}

// Player 1 moves first.
void TestTheme::NewGame()
{
    FShown->NewGame(1);
    QCOMPARE(Form().Plateau()->JoueurCourant(), 1);
}

int main(int argc, char *argv[])
{
    const QPalette dark = DarkDesktopPalette();
    QApplication::setPalette(dark);
    darkDesktopInForce
            = QApplication::palette().color(QPalette::Window) == dark.color(QPalette::Window);
    vcl::TApplication application(argc, argv);
    TestTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme.moc"

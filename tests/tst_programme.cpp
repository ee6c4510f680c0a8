// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a real X window: a whole game played with the pointer and the keyboard
// through xdotool, each step checked from the X server's screen. The program's path comes in
// OMSEL_PROGRAM; the test runs on its own Xvfb server, with no window manager. Screenshots go to
// screenshots/ in the working directory, named by step.

#include "XWindow.h"

#include "ui/Disposition.h"
#include "ui/Version.h"
#include "vcl/Graphics.h"
#include "vcl/Grids.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Timeouts are generous: the program may run under AddressSanitizer, several times slower.
constexpr int ToolTimeout = 30'000; // one xdotool command
constexpr int WindowTimeout = 60'000; // the window to appear
constexpr int ScreenTimeout = 30'000; // the screen to show what an action leads to
constexpr int ExitTimeout = 60'000; // the program to end once asked to
constexpr int PollPause = 15; // between two screenshots

const QString Caption = QString::fromUtf8(OmselCaption);
const QString MessageCaption = QStringLiteral("Omseldravik");
constexpr QSize ClientSize(613, 292);
constexpr QPoint ExpectedPlace(294, 118);

// The board, in window coordinates: the grid's client area starts inside its edge and holds 7 by
// 7 cells. Grid row 0 is the drop row; grid rows 1..6 are board rows 0..5.
using Metrics = vcl::TGridMetrics;
constexpr int Columns = Metrics::ColCount;
constexpr int Rows = Metrics::RowCount - Metrics::FixedRows;
constexpr QPoint GridClient
        = Disposition::Grille.topLeft() + QPoint(Metrics::BorderWidth, Metrics::BorderWidth);
constexpr int ColumnPitch = Metrics::ColPitch;
constexpr int RowPitch = Metrics::RowPitch;
constexpr QSize CellSize(Metrics::DefaultColWidth, Metrics::DefaultRowHeight);
const QRgb DropRowColour = vcl::clInfoBk.rgb();
const QRgb CellColour = vcl::clWhite.rgb();
const QRgb LineColour = vcl::clBtnFace.rgb();

// The controls on the right, in window coordinates.
constexpr QRect NewGameButton(349, 16, 257, 25);
constexpr QRect NameBox1(437, 64, 160, 21);
constexpr QRect NameBox2(437, 104, 160, 21);

enum class Token { None, X, O, Unreadable };

char Letter(Token token)
{
    switch (token) {
    case Token::None:
        return '.';
    case Token::X:
        return 'X';
    case Token::O:
        return 'O';
    case Token::Unreadable:
        return '?';
    }
    return '?';
}

Token TokenOf(int player)
{
    return player == 1 ? Token::X : Token::O;
}

// What the grid shows: [column][grid row], grid row 0 being the drop row.
using Grid = std::array<std::array<Token, Rows + 1>, Columns>;
// What the board should hold: [column][board row].
using Board = std::array<std::array<Token, Rows>, Columns>;

QRect CellRect(int column, int gridRow)
{
    return {GridClient + QPoint(column * ColumnPitch, gridRow * RowPitch), CellSize};
}

// The middle of a column, in the board's third row, in window coordinates.
QPoint OverColumn(int column)
{
    return CellRect(column, 3).center();
}

bool IsDark(QRgb pixel)
{
    return qGray(pixel) < 100;
}

// A token is black text on the cell's colour. Its dark pixels' bounding box has a dark middle
// for an X, where its strokes cross, and a light one for an O, around its hole.
Token ReadCell(const QImage &image, int column, int gridRow)
{
    const QRect cell = CellRect(column, gridRow);
    const QRgb background = gridRow == 0 ? DropRowColour : CellColour;
    int other = 0;
    QRect dark;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb pixel = line[x] | 0xff000000u;
            if (pixel == background) {
                continue;
            }
            ++other;
            if (IsDark(pixel)) {
                dark |= QRect(x, y, 1, 1);
            }
        }
    }
    if (other == 0) {
        return Token::None;
    }
    if (dark.width() < 12 || dark.height() < 12) {
        return Token::Unreadable;
    }
    const QPoint middle = dark.center();
    int darkInMiddle = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            darkInMiddle += IsDark(image.pixel(middle + QPoint(dx, dy))) ? 1 : 0;
        }
    }
    if (darkInMiddle >= 5) {
        return Token::X;
    }
    return darkInMiddle == 0 ? Token::O : Token::Unreadable;
}

Grid ReadGrid(const QImage &image)
{
    Grid grid {};
    for (int column = 0; column < Columns; ++column) {
        for (int row = 0; row <= Rows; ++row) {
            grid[column][row] = ReadCell(image, column, row);
        }
    }
    return grid;
}

// The grid as text, the drop row first: ". . X . . . ." and so on.
QString Describe(const Grid &grid)
{
    QStringList lines;
    for (int row = 0; row <= Rows; ++row) {
        QString line = row == 0 ? QStringLiteral("drop row: ")
                                : QStringLiteral("   row %1: ").arg(row - 1);
        for (int column = 0; column < Columns; ++column) {
            line += QLatin1Char(Letter(grid[column][row]));
            line += QLatin1Char(' ');
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// What the drop row may show: every cell empty but one column's, where one of some tokens
// shows (Token::None among them when the cell may be empty). With AnyColumn, that column may be
// any one.
constexpr int NoColumn = -1;
constexpr int AnyColumn = -2;

struct DropRow
{
    int column = NoColumn;
    QList<Token> tokens;
};

DropRow EmptyDropRow()
{
    return {};
}

// A token shown above one column.
DropRow Showing(int column, Token token)
{
    return {column, {token}};
}

// A token blinking above one column: shown or hidden.
DropRow Blinking(int column, Token token)
{
    return {column, {token, Token::None}};
}

// A token blinking above whichever column it is moving to, and nothing else.
DropRow Hovering(QList<Token> tokens)
{
    tokens.append(Token::None);
    return {AnyColumn, tokens};
}

// Why the grid does not show the board (but for one column, if told) and the drop row
// expected; empty when it does.
QString Mismatch(const Grid &grid, const Board &board, const DropRow &drop,
                 int skipColumn = NoColumn)
{
    QStringList wrong;
    int shownInDropRow = 0;
    for (int column = 0; column < Columns; ++column) {
        const Token shown = grid[column][0];
        shownInDropRow += shown != Token::None ? 1 : 0;
        const bool expected = column == drop.column || drop.column == AnyColumn
                ? drop.tokens.contains(shown)
                : shown == Token::None || column == skipColumn;
        if (!expected) {
            wrong.append(QStringLiteral("drop row, column %1 (%2)")
                                 .arg(column)
                                 .arg(QLatin1Char(Letter(shown))));
        }
        for (int row = 0; row < Rows && column != skipColumn; ++row) {
            if (grid[column][row + 1] != board[column][row]) {
                wrong.append(QStringLiteral("column %1, row %2 (%3 instead of %4)")
                                     .arg(column)
                                     .arg(row)
                                     .arg(QLatin1Char(Letter(grid[column][row + 1])))
                                     .arg(QLatin1Char(Letter(board[column][row]))));
            }
        }
    }
    if (drop.column == AnyColumn && shownInDropRow > 1) {
        wrong.append(QStringLiteral("%1 tokens in the drop row").arg(shownInDropRow));
    }
    if (wrong.isEmpty()) {
        return {};
    }
    return QStringLiteral("unexpected: %1\n%2")
            .arg(wrong.join(QStringLiteral(", ")), Describe(grid));
}

// Why one column does not show a token falling to its landing row: its cells below that row as
// on the board, and above them, the drop row included, at most one cell with the falling token
// (or, in the drop row, the next player's token once the fall is over). Empty when it does.
QString FallMismatch(const Grid &grid, const Board &board, int column, int landing, Token token,
                     Token next)
{
    QStringList wrong;
    int falling = 0;
    for (int gridRow = 0; gridRow <= Rows; ++gridRow) {
        const Token shown = grid[column][gridRow];
        const int row = gridRow - 1;
        if (row > landing) {
            if (shown != board[column][row]) {
                wrong.append(
                        QStringLiteral("row %1 (%2)").arg(row).arg(QLatin1Char(Letter(shown))));
            }
        } else if (shown == token) {
            ++falling;
        } else if (shown != Token::None && !(gridRow == 0 && shown == next)) {
            wrong.append(QStringLiteral("%1 (%2)")
                                 .arg(row < 0 ? QStringLiteral("drop row")
                                              : QStringLiteral("row %1").arg(row))
                                 .arg(QLatin1Char(Letter(shown))));
        }
    }
    if (falling > 1) {
        wrong.append(QStringLiteral("%1 falling tokens").arg(falling));
    }
    if (wrong.isEmpty()) {
        return {};
    }
    return QStringLiteral("unexpected in column %1: %2\n%3")
            .arg(column)
            .arg(wrong.join(QStringLiteral(", ")), Describe(grid));
}

// Pixels of a rectangle that differ from one colour.
int PixelsOtherThan(const QImage &image, const QRect &rect, QRgb colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count += (image.pixel(x, y) | 0xff000000u) != colour ? 1 : 0;
        }
    }
    return count;
}

// The colour most pixels of an image have.
QRgb CommonColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            common = it.key();
            most = it.value();
        }
    }
    return common;
}

// The part of an image that differs from its background, cut to its bounding box.
QImage Ink(const QImage &image, QRgb background)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xff000000u) != background) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return image.copy(ink);
}

// Text as the program draws it: black, in a font, on a background, cut to its ink. The image
// has the screen's resolution, so that a font sized in points gets the same pixel size.
QImage DrawnText(const QString &text, const QFont &font, QRgb background)
{
    const int dotsPerMeter
            = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch() / 0.0254);
    const auto canvas = [dotsPerMeter](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    };
    QImage probe = canvas(QSize(1, 1));
    const QFontMetrics metrics(font, &probe);
    QImage image = canvas(metrics.boundingRect(text).size() + QSize(40, 40));
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(20, 20 + metrics.ascent()), text);
    painter.end();
    return Ink(image, background);
}

// The mean difference per channel, 0 to 255, between two images of one size.
double Difference(const QImage &a, const QImage &b, QPoint offsetInA = {})
{
    double sum = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const QRgb pa = a.pixel(offsetInA + QPoint(x, y));
            const QRgb pb = b.pixel(x, y);
            sum += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb))
                    + std::abs(qBlue(pa) - qBlue(pb));
        }
    }
    return sum / (3.0 * b.width() * b.height());
}

// Above this mean difference, two drawings of text are not the same text. The program's text and
// the test's drawing of it come out identical (0); a single letter changed gives 10 or more.
constexpr double SameText = 3.0;

// The font of the window's controls.
QFont ControlFont()
{
    return vcl::SansSerif(11);
}

// Why a name box does not show exactly this text; empty when it does. Its inside is read
// without its frame; a caret (in a focused box) is ink too, so the box must not have the focus.
QString NameBoxMismatch(const QImage &window, const QRect &box, const QString &text)
{
    const QImage inside = window.copy(box.adjusted(3, 3, -3, -3));
    const QRgb background = CommonColour(inside);
    const QImage shown = Ink(inside, background);
    const QImage expected = DrawnText(text, ControlFont(), background);
    if (shown.size() != expected.size()) {
        return QStringLiteral("the text's ink is %1x%2 pixels, \"%3\" would be %4x%5")
                .arg(shown.width())
                .arg(shown.height())
                .arg(text)
                .arg(expected.width())
                .arg(expected.height());
    }
    const double difference = Difference(shown, expected);
    if (difference > SameText) {
        return QStringLiteral("the text differs from \"%1\" by %2").arg(text).arg(difference);
    }
    return {};
}

// The smallest mean difference between a drawing of text and any part of an image of the
// same size.
double BestMatch(const QImage &image, const QImage &text)
{
    double best = 255;
    for (int y = 0; y + text.height() <= image.height(); ++y) {
        for (int x = 0; x + text.width() <= image.width(); ++x) {
            best = std::min(best, Difference(image, text, QPoint(x, y)));
        }
    }
    return best;
}

struct XcbDisconnect
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

using Icon = QMap<int, QImage>;

// The icon file's images as a window system shows them: the deepest of each size.
Icon IconFileImages(const QString &path)
{
    QImageReader reader(path, "ico");
    Icon images;
    for (int index = 0; index < reader.imageCount(); ++index) {
        reader.jumpToImage(index);
        const QImage image = reader.read();
        const QImage &kept = images[image.width()];
        if (kept.isNull() || image.depth() > kept.depth()) {
            images[image.width()] = image;
        }
    }
    for (QImage &image : images) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return images;
}

// The images a window gives the window system as its icon (_NET_WM_ICON: width, height, then
// the pixels, for each image).
Icon WindowIconImages(xcb_window_t window)
{
    std::unique_ptr<xcb_connection_t, XcbDisconnect> connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    const char name[] = "_NET_WM_ICON";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr),
            &std::free);
    if (!atom) {
        return {};
    }
    const auto cookie = xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 20);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
            xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!property || property->format != 32) {
        return {};
    }
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(property.get()));
    const auto *end = data + xcb_get_property_value_length(property.get()) / 4;
    Icon images;
    while (end - data >= 2 && end - data - 2 >= qint64(data[0]) * data[1]) {
        const int width = int(data[0]), height = int(data[1]);
        QImage image(width, height, QImage::Format_ARGB32);
        std::memcpy(image.bits(), data + 2, size_t(width) * height * 4);
        images[width] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        data += 2 + qint64(width) * height;
    }
    return images;
}

// Asks a window to close as a window manager does when its close button is pressed: a
// WM_DELETE_WINDOW client message, sent only if the window takes part in that protocol.
QString SendDeleteWindow(xcb_window_t window)
{
    std::unique_ptr<xcb_connection_t, XcbDisconnect> connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return QStringLiteral("cannot connect to the X server");
    }
    const auto atom = [c](const char *name) -> xcb_atom_t {
        const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) {
        return QStringLiteral("cannot intern WM_PROTOCOLS and WM_DELETE_WINDOW");
    }

    const auto propertyCookie = xcb_get_property(c, 0, window, protocols, XCB_ATOM_ATOM, 0, 32);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
            xcb_get_property_reply(c, propertyCookie, nullptr), &std::free);
    if (!property || property->format != 32) {
        return QStringLiteral("the window has no WM_PROTOCOLS property");
    }
    const auto *listed = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
    const int count = xcb_get_property_value_length(property.get()) / 4;
    if (std::find(listed, listed + count, deleteWindow) == listed + count) {
        return QStringLiteral("the window's WM_PROTOCOLS does not list WM_DELETE_WINDOW");
    }

    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    const auto sent = xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                             reinterpret_cast<const char *>(&event));
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(c, sent),
                                                                     &std::free);
    if (error) {
        return QStringLiteral("sending the client message failed with X error %1")
                .arg(error->error_code);
    }
    return {};
}

} // namespace

class TestProgramme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startState();
    void windowShowsTheProgramIcon();
    void namesAreTyped();
    void newGameBlinksAboveThePointer();
    void fullGameToAWin();
    void winnerIsAnnounced();
    void noMoveAfterTheGame();
    void closeRequestEndsTheProgram();
    void cleanupTestCase();

private:
    // Why a screenshot of the window is not as expected; empty when it is.
    using Check = std::function<QString(const QImage &)>;

    // Runs a command to its end; false, with the reason in FError, when it fails or hangs.
    bool Run(const QString &program, const QStringList &arguments, QString *output = nullptr,
             int timeout = ToolTimeout);
    bool Xdotool(const QStringList &arguments, QString *output = nullptr);
    bool MoveTo(QPoint inWindow);
    // Moves the pointer to a point of the window and clicks there with the left button.
    bool ClickAt(QPoint inWindow);
    bool Type(const QString &text);
    // The visible windows whose caption is exactly this one.
    QStringList WindowsNamed(const QString &caption);
    // A window's client area on the screen.
    QRect Geometry(const QString &window);

    QImage Screen(const QRect &area) const;
    QImage Window() const { return Screen(QRect(FOrigin, ClientSize)); }
    void Save(const QImage &image, const QString &step);

    // Takes screenshots of the window until the goal is met; false, with the reason in FError,
    // after the timeout, when the program has ended, or at once when a screenshot breaks the
    // invariant.
    bool WaitUntil(const Check &goal, QImage *last = nullptr, const Check &invariant = {},
                   int timeout = ScreenTimeout);
    // Takes screenshots for a while; false, with the reason in FError, when one breaks the
    // invariant.
    bool StaysSo(const Check &invariant, int duration);

    QProcess FProgram;
    QString FError;
    QString FWindow;
    QPoint FOrigin;
    bool FFailed = false;
    int FShots = 0;
    QDir FShotDir;

    // The game: who moves first (1 for X, 2 for O), the names, the board.
    int FFirst = 0;
    const QString FName1 = QStringLiteral("Alice");
    const QString FName2 = QStringLiteral("Bob");
    Board FBoard {};
};

bool TestProgramme::Run(const QString &program, const QStringList &arguments, QString *output,
                        int timeout)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeout)) {
        FError = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return false;
    }
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished();
        FError = QStringLiteral("%1 %2 did not end within %3 ms")
                         .arg(program, arguments.join(QLatin1Char(' ')))
                         .arg(timeout);
        return false;
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (output) {
        *output = out;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        FError = QStringLiteral("%1 %2 failed (exit code %3): %4")
                         .arg(program, arguments.join(QLatin1Char(' ')))
                         .arg(process.exitCode())
                         .arg(QString::fromLocal8Bit(process.readAllStandardError()) + out);
        return false;
    }
    return true;
}

bool TestProgramme::Xdotool(const QStringList &arguments, QString *output)
{
    return Run(QStringLiteral("xdotool"), arguments, output);
}

bool TestProgramme::MoveTo(QPoint inWindow)
{
    const QPoint onScreen = FOrigin + inWindow;
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QString::number(onScreen.x()), QString::number(onScreen.y())});
}

bool TestProgramme::ClickAt(QPoint inWindow)
{
    return MoveTo(inWindow) && Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

bool TestProgramme::Type(const QString &text)
{
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

QStringList TestProgramme::WindowsNamed(const QString &caption)
{
    // xdotool matches names as case-blind regular expressions, and finds none with exit code 1;
    // the exact caption is checked here.
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), WholeName(caption)});
    if (!search.waitForFinished(ToolTimeout)) {
        search.kill();
        search.waitForFinished();
        return {};
    }
    QStringList windows;
    const QString found = QString::fromLocal8Bit(search.readAllStandardOutput());
    for (const QString &window : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString name;
        if (Xdotool({QStringLiteral("getwindowname"), window}, &name)
            && name.trimmed() == caption) {
            windows.append(window);
        }
    }
    return windows;
}

QRect TestProgramme::Geometry(const QString &window)
{
    QString geometry;
    if (!Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window},
                 &geometry)) {
        return {};
    }
    QHash<QString, int> values;
    for (const QString &line : geometry.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        values.insert(line.section(QLatin1Char('='), 0, 0),
                      line.section(QLatin1Char('='), 1).toInt());
    }
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
            values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT"))};
}

QImage TestProgramme::Screen(const QRect &area) const
{
    return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
}

void TestProgramme::Save(const QImage &image, const QString &step)
{
    const QString file = FShotDir.filePath(
            QStringLiteral("%1-%2.png").arg(++FShots, 2, 10, QLatin1Char('0')).arg(step));
    if (!image.save(file)) {
        qWarning("Could not save %s", qPrintable(file));
    }
}

bool TestProgramme::WaitUntil(const Check &goal, QImage *last, const Check &invariant, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const QImage image = Window();
        if (last) {
            *last = image;
        }
        if (invariant) {
            const QString broken = invariant(image);
            if (!broken.isEmpty()) {
                FError = QStringLiteral("after %1 ms: %2").arg(clock.elapsed()).arg(broken);
                Save(image, QStringLiteral("unexpected"));
                return false;
            }
        }
        const QString reason = goal(image);
        if (reason.isEmpty()) {
            return true;
        }
        if (FProgram.state() == QProcess::NotRunning) {
            FError = QStringLiteral("the program has ended; last screen: %1").arg(reason);
            return false;
        }
        if (clock.elapsed() > timeout) {
            FError = QStringLiteral("not so after %1 ms: %2").arg(timeout).arg(reason);
            return false;
        }
        QTest::qWait(PollPause);
    }
}

bool TestProgramme::StaysSo(const Check &invariant, int duration)
{
    QElapsedTimer clock;
    clock.start();
    int shots = 0;
    while (clock.elapsed() < duration || shots < 10) {
        const QImage image = Window();
        ++shots;
        const QString broken = invariant(image);
        if (!broken.isEmpty()) {
            FError = QStringLiteral("after %1 ms: %2").arg(clock.elapsed()).arg(broken);
            Save(image, QStringLiteral("unexpected"));
            return false;
        }
        QTest::qWait(PollPause);
    }
    return true;
}

// Starts the program and finds its window, with its caption, size and place.
void TestProgramme::initTestCase()
{
    const QString program = qEnvironmentVariable("OMSEL_PROGRAM");
    QVERIFY2(!program.isEmpty(), "OMSEL_PROGRAM does not name the program");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + " is not an executable"));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));

    FShotDir = QDir(QDir::current().filePath(QStringLiteral("screenshots")));
    FShotDir.removeRecursively();
    QVERIFY(QDir::current().mkpath(QStringLiteral("screenshots")));

    FProgram.setProcessChannelMode(QProcess::MergedChannels);
    FProgram.start(program, {});
    QVERIFY2(FProgram.waitForStarted(), qPrintable(FProgram.errorString()));

    QString found;
    QVERIFY2(Run(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--name"), WholeName(Caption)},
                 &found, WindowTimeout),
             qPrintable(FError));
    const QStringList windows = found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(windows.size(), 1);
    FWindow = windows.first();

    QString name;
    QVERIFY2(Xdotool({QStringLiteral("getwindowname"), FWindow}, &name), qPrintable(FError));
    QCOMPARE(name.trimmed(), Caption);
    const QRect geometry = Geometry(FWindow);
    QVERIFY2(geometry.isValid(), qPrintable(FError));
    QCOMPARE(geometry.size(), ClientSize);
    QCOMPARE(geometry.topLeft(), ExpectedPlace);
    FOrigin = geometry.topLeft();
}

void TestProgramme::init()
{
    if (FFailed) {
        QSKIP("An earlier step failed, so the program's state is not known");
    }
}

void TestProgramme::cleanup()
{
    if (QTest::currentTestFailed()) {
        FFailed = true;
        Save(Window(), QStringLiteral("failure"));
    }
}

// Before any game: an empty board under a pale drop row, the default names, and no token
// blinking, watched for two blink periods (1.25 s each), with the pointer over the board.
void TestProgramme::startState()
{
    const auto empty = [](const QImage &image) {
        QString why = Mismatch(ReadGrid(image), Board {}, EmptyDropRow());
        const QRect band(GridClient, QSize(Columns * ColumnPitch - 1, RowPitch));
        const int notPale = PixelsOtherThan(image, band, DropRowColour);
        if (notPale > 0) {
            why += QStringLiteral("\n%1 pixels of the drop row are not pale yellow").arg(notPale);
        }
        const QPoint line = GridClient + QPoint(CellSize.width(), RowPitch + 10);
        if ((image.pixel(line) | 0xff000000u) != LineColour) {
            why += QStringLiteral("\nno grid line between the first two columns");
        }
        return why;
    };
    QImage image;
    QVERIFY2(WaitUntil(empty, &image, {}, WindowTimeout), qPrintable(FError));
    Save(image, QStringLiteral("start"));
    for (const auto &[box, name] : {std::pair(NameBox1, QStringLiteral("Joueur 1")),
                                    std::pair(NameBox2, QStringLiteral("Joueur 2"))}) {
        const QString why = NameBoxMismatch(image, box, name);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    QVERIFY2(MoveTo(OverColumn(2)), qPrintable(FError));
    QVERIFY2(StaysSo(empty, 2600), qPrintable(FError));
}

void TestProgramme::windowShowsTheProgramIcon()
{
    const Icon shown = WindowIconImages(FWindow.toUInt());
    const Icon file = IconFileImages(qEnvironmentVariable("OMSEL_ICON"));
    QCOMPARE(shown.keys(), file.keys());
    for (int size : file.keys()) {
        QVERIFY2(shown[size] == file[size], qPrintable(QStringLiteral("%1 px").arg(size)));
    }
}

// Each name is typed into its box as a user would: a click into it, all selected, the new name
// typed. A box is read once the focus has left it, so that no caret shows.
void TestProgramme::namesAreTyped()
{
    QVERIFY2(ClickAt(NameBox1.center()), qPrintable(FError));
    QVERIFY2(Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}), qPrintable(FError));
    QVERIFY2(Type(FName1), qPrintable(FError));

    QVERIFY2(ClickAt(NameBox2.center()), qPrintable(FError));
    QImage image;
    const auto name1
            = [this](const QImage &shown) { return NameBoxMismatch(shown, NameBox1, FName1); };
    QVERIFY2(WaitUntil(name1, &image), qPrintable(FError));
    Save(image, QStringLiteral("first-name-typed"));

    QVERIFY2(Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}), qPrintable(FError));
    QVERIFY2(Type(FName2), qPrintable(FError));
}

// The new-game button starts a game: the player to move sees a token blink above the column
// under the pointer, shown, hidden and shown again, and follow the pointer to another column.
void TestProgramme::newGameBlinksAboveThePointer()
{
    QVERIFY2(ClickAt(NewGameButton.center()), qPrintable(FError));
    QImage image;
    const auto name2
            = [this](const QImage &shown) { return NameBoxMismatch(shown, NameBox2, FName2); };
    QVERIFY2(WaitUntil(name2, &image), qPrintable(FError));
    const QString name1 = NameBoxMismatch(image, NameBox1, FName1);
    QVERIFY2(name1.isEmpty(), qPrintable(name1));
    Save(image, QStringLiteral("names-typed-and-new-game"));

    // The token may show above another column until the pointer's move is handled; then who
    // moves first shows in its letter.
    const auto shown = [this](int column, QList<Token> tokens) -> Check {
        return [this, column, tokens](const QImage &screen) {
            const Grid grid = ReadGrid(screen);
            for (const Token token : tokens) {
                if (Mismatch(grid, FBoard, Showing(column, token)).isEmpty()) {
                    return QString();
                }
            }
            return QStringLiteral("no token shows above column %1 alone\n%2")
                    .arg(column)
                    .arg(Describe(grid));
        };
    };
    const auto hidden = [this](int column) -> Check {
        return [this, column](const QImage &screen) {
            return Mismatch(ReadGrid(screen), FBoard, EmptyDropRow()).isEmpty()
                    ? QString()
                    : QStringLiteral("the token above column %1 still shows").arg(column);
        };
    };
    const auto only = [this](DropRow drop) -> Check {
        return [this, drop](const QImage &screen) {
            return Mismatch(ReadGrid(screen), FBoard, drop);
        };
    };

    QVERIFY2(MoveTo(OverColumn(1)), qPrintable(FError));
    QVERIFY2(
            WaitUntil(shown(1, {Token::X, Token::O}), &image, only(Hovering({Token::X, Token::O}))),
            qPrintable(FError));
    const Token first = ReadGrid(image)[1][0];
    FFirst = first == Token::X ? 1 : 2;
    qInfo("Player %d (%c) moves first", FFirst, Letter(first));
    Save(image, QStringLiteral("token-shown-above-column-1"));

    QVERIFY2(WaitUntil(hidden(1), &image, only(Blinking(1, first))), qPrintable(FError));
    Save(image, QStringLiteral("token-hidden-above-column-1"));
    QVERIFY2(WaitUntil(shown(1, {first}), nullptr, only(Blinking(1, first))), qPrintable(FError));

    QVERIFY2(MoveTo(OverColumn(5)), qPrintable(FError));
    QVERIFY2(WaitUntil(shown(5, {first}), &image, only(Hovering({first}))), qPrintable(FError));
    Save(image, QStringLiteral("token-moved-above-column-5"));
    QVERIFY2(WaitUntil(hidden(5), nullptr, only(Blinking(5, first))), qPrintable(FError));
    QVERIFY2(WaitUntil(shown(5, {first}), nullptr, only(Blinking(5, first))), qPrintable(FError));
}

// The first player stacks tokens in column 0, the other in column 2, until the first has four
// in a column. Before each click, the player to move shows above the pointer's column; after it,
// the token falls to the lowest free cell of that column and nothing else changes.
void TestProgramme::fullGameToAWin()
{
    QVERIFY(FFirst == 1 || FFirst == 2);
    const std::array<int, 7> moves {0, 2, 0, 2, 0, 2, 0};
    QElapsedTimer sinceLanding;
    for (std::size_t move = 0; move < moves.size(); ++move) {
        const int player = move % 2 == 0 ? FFirst : 3 - FFirst;
        const Token token = TokenOf(player);
        const Token next = TokenOf(3 - player);
        const int column = moves[move];
        const bool last = move + 1 == moves.size();
        const QString step = QStringLiteral("move %1 (%2 in column %3)")
                                     .arg(move + 1)
                                     .arg(QLatin1Char(Letter(token)))
                                     .arg(column);

        QVERIFY2(MoveTo(OverColumn(column)), qPrintable(FError));
        const auto ready = [this, column, token](const QImage &screen) {
            return Mismatch(ReadGrid(screen), FBoard, Showing(column, token));
        };
        const auto waiting = [this, token](const QImage &screen) {
            return Mismatch(ReadGrid(screen), FBoard, Hovering({token}));
        };
        QVERIFY2(WaitUntil(ready, nullptr, waiting),
                 qPrintable(QStringLiteral("before %1: %2").arg(step, FError)));

        // The program ignores a click less than 100 ms after the previous move ended, which was
        // before the token was seen landing: this leaves a wide margin.
        while (sinceLanding.isValid() && sinceLanding.elapsed() < 300) {
            QTest::qWait(10);
        }
        QVERIFY2(Xdotool({QStringLiteral("click"), QStringLiteral("1")}), qPrintable(FError));

        int landing = Rows - 1;
        while (landing >= 0 && FBoard[column][landing] != Token::None) {
            --landing;
        }
        QVERIFY(landing >= 0);
        const Board before = FBoard;
        FBoard[column][landing] = token;

        // The last move ends the game, and the message box may come over the board's right part
        // at once: the clicked column alone is read then, the whole board once the box is gone.
        Check landed;
        Check falling;
        if (last) {
            landed = [this, column](const QImage &screen) {
                Grid part {};
                part[column] = ReadGrid(screen)[column];
                Board board {};
                board[column] = FBoard[column];
                return Mismatch(part, board, EmptyDropRow());
            };
            falling = [before, column, landing, token](const QImage &screen) {
                Grid part {};
                part[column] = ReadGrid(screen)[column];
                return FallMismatch(part, before, column, landing, token, Token::None);
            };
        } else {
            landed = [this, column, next](const QImage &screen) {
                return Mismatch(ReadGrid(screen), FBoard, Blinking(column, next));
            };
            falling = [before, column, landing, token, next](const QImage &screen) {
                const Grid grid = ReadGrid(screen);
                const QString outside = Mismatch(grid, before, EmptyDropRow(), column);
                return outside.isEmpty() ? FallMismatch(grid, before, column, landing, token, next)
                                         : outside;
            };
        }
        QImage image;
        QVERIFY2(WaitUntil(landed, &image, falling),
                 qPrintable(QStringLiteral("%1: %2").arg(step, FError)));
        sinceLanding.start();
        Save(image,
             QStringLiteral("move-%1-%2-in-column-%3")
                     .arg(move + 1)
                     .arg(QLatin1Char(Letter(token)))
                     .arg(column));
    }
}

// The game ends with a message box captioned with the application's title, naming the winner,
// the first player; once it is dismissed, the whole board shows the game's end.
void TestProgramme::winnerIsAnnounced()
{
    QStringList boxes;
    QElapsedTimer clock;
    clock.start();
    while ((boxes = WindowsNamed(MessageCaption)).isEmpty() && clock.elapsed() < ScreenTimeout) {
        QTest::qWait(50);
    }
    QCOMPARE(boxes.size(), 1);
    const QString box = boxes.first();
    const QRect place = Geometry(box);
    QVERIFY2(place.isValid(), qPrintable(FError));

    // Its text: the winner's name on its first line, then "is the winner !", in the
    // application's font; the text is read once the box is drawn.
    const QString winner = FFirst == 1 ? FName1 : FName2;
    const QString loser = FFirst == 1 ? FName2 : FName1;
    const QString line = QStringLiteral("is the winner !");
    const QFont font = QGuiApplication::font();
    double winnerMatch = 255;
    double lineMatch = 255;
    QImage shown;
    clock.restart();
    do {
        QTest::qWait(50);
        shown = Screen(place);
        const QRgb background = CommonColour(shown);
        winnerMatch = BestMatch(shown, DrawnText(winner, font, background));
        lineMatch = BestMatch(shown, DrawnText(line, font, background));
    } while ((winnerMatch > SameText || lineMatch > SameText) && clock.elapsed() < ScreenTimeout);
    Save(Screen(QRect(FOrigin, ClientSize).united(place)), QStringLiteral("winner-message"));
    Save(shown, QStringLiteral("winner-message-box"));
    QVERIFY2(winnerMatch <= SameText,
             qPrintable(QStringLiteral("\"%1\" is not in the box (difference %2)")
                                .arg(winner)
                                .arg(winnerMatch)));
    QVERIFY2(lineMatch <= SameText,
             qPrintable(QStringLiteral("\"%1\" is not in the box (difference %2)")
                                .arg(line)
                                .arg(lineMatch)));
    const double loserMatch = BestMatch(shown, DrawnText(loser, font, CommonColour(shown)));
    QVERIFY2(loserMatch > SameText,
             qPrintable(QStringLiteral("the loser, \"%1\", is in the box").arg(loser)));

    // Return presses the box's OK button once the box has the keyboard focus.
    QVERIFY2(Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box}),
             qPrintable(FError));
    QVERIFY2(Xdotool({QStringLiteral("key"), QStringLiteral("Return")}), qPrintable(FError));
    clock.restart();
    while (!(boxes = WindowsNamed(MessageCaption)).isEmpty() && clock.elapsed() < ScreenTimeout) {
        QTest::qWait(50);
    }
    QVERIFY2(boxes.isEmpty(), "The message box is still there");
    QCOMPARE(WindowsNamed(Caption), QStringList {FWindow});

    QImage image;
    const auto final = [this](const QImage &screen) {
        return Mismatch(ReadGrid(screen), FBoard, EmptyDropRow());
    };
    QVERIFY2(WaitUntil(final, &image), qPrintable(FError));
    Save(image, QStringLiteral("after-the-message"));
}

// With no game running, clicks on the board change nothing. The clicks are known to have been
// handled once a later action shows: a character typed into a name box, shown without a caret
// once the second click has taken the focus from the box. Events are handled in order, and a
// falling token would have been drawn before the box.
void TestProgramme::noMoveAfterTheGame()
{
    QVERIFY2(ClickAt(OverColumn(1)), qPrintable(FError));
    QVERIFY2(ClickAt(NameBox2.center()), qPrintable(FError));
    QVERIFY2(Xdotool({QStringLiteral("key"), QStringLiteral("End")}), qPrintable(FError));
    QVERIFY2(Type(QStringLiteral("2")), qPrintable(FError));
    QVERIFY2(ClickAt(OverColumn(6)), qPrintable(FError));

    const auto unchanged = [this](const QImage &screen) {
        return Mismatch(ReadGrid(screen), FBoard, EmptyDropRow());
    };
    const auto typed = [this](const QImage &screen) {
        return NameBoxMismatch(screen, NameBox2, FName2 + QLatin1Char('2'));
    };
    QImage image;
    QVERIFY2(WaitUntil(typed, &image, unchanged), qPrintable(FError));
    Save(image, QStringLiteral("clicks-after-the-game"));
    QVERIFY2(StaysSo(unchanged, 1500), qPrintable(FError));
}

// A close request, as a window manager sends when the window's close button is pressed, ends
// the program normally.
void TestProgramme::closeRequestEndsTheProgram()
{
    bool ok = false;
    const uint window = FWindow.toUInt(&ok);
    QVERIFY(ok);
    const QString why = SendDeleteWindow(window);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY2(FProgram.waitForFinished(ExitTimeout),
             "The program did not end after the close request");
    QCOMPARE(FProgram.exitStatus(), QProcess::NormalExit);
    QCOMPARE(FProgram.exitCode(), 0);
}

// Ends the program if a failed step left it running, and shows what it printed.
void TestProgramme::cleanupTestCase()
{
    if (FProgram.state() != QProcess::NotRunning) {
        FProgram.kill();
        FProgram.waitForFinished();
    }
    const QByteArray output = FProgram.readAll();
    if (!output.isEmpty()) {
        qInfo("The program's output:\n%s", output.constData());
    }
}

QTEST_MAIN(TestProgramme)
#include "tst_programme.moc"

#include "platform/placement.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QStyle>
#include <QWidget>

namespace kq::platform {

namespace {
QPointer<QWidget> g_mainWindow;

int clampStart(int start, int length, int areaStart, int areaLength)
{
    return qMax(areaStart, qMin(start, areaStart + areaLength - length));
}
} // namespace

QRect keptInside(const QRect &wanted, const QRect &available)
{
    if (available.isEmpty())
        return wanted;
    const QSize size = wanted.size().boundedTo(available.size());
    return QRect(QPoint(clampStart(wanted.x(), size.width(), available.x(), available.width()),
                        clampStart(wanted.y(), size.height(), available.y(), available.height())),
                 size);
}

QRect placedFrame(const QSize &frame, const QRect &anchor, const QRect &available)
{
    const QRect around = anchor.isEmpty() ? available : anchor;
    QRect r(QPoint(0, 0), frame.boundedTo(available.isEmpty() ? frame : available.size()));
    r.moveCenter(around.center());
    return keptInside(r, available);
}

void setMainWindow(QWidget *window)
{
    g_mainWindow = window;
}

QWidget *mainWindow()
{
    return g_mainWindow.data();
}

QWidget *openerWindow(const QWidget *except)
{
    auto usable = [except](QWidget *w) {
        return w && w->isVisible() && w->window() != except ? w->window() : nullptr;
    };
    if (QWidget *w = usable(QApplication::activeWindow()))
        return w;
    if (QWidget *w = usable(QApplication::activeModalWidget()))
        return w;
    return usable(g_mainWindow.data());
}

namespace {
// Puts the window's contents (its layout and the controls placed by hand) in
// a scroll area filling the window: a design larger than the screen is
// scrolled, not cut. The controls stay in the same window, in the same tab
// order, under the window's own background.
void scrollContents(QWidget *window)
{
    QLayout *layout = window->layout();
    if (!layout)
        return;
    QList<QWidget *> loose;
    for (QObject *child : window->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && layout->indexOf(w) < 0)
            loose << w;
    }
    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("rolagem"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus); // no tab stop of its own
    scroll->viewport()->setAutoFillBackground(false);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("conteudo"));
    scroll->setWidget(contents);
    contents->setAutoFillBackground(false);
    // The layout moves over with the controls it holds; the least (and a
    // fixed) size it gave the window goes with it.
    contents->setLayout(layout);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    for (QWidget *w : std::as_const(loose)) {
        const QRect at = w->geometry();
        const bool shown = !w->isHidden();
        w->setParent(contents);
        w->setGeometry(at);
        w->setVisible(shown);
    }
    auto *whole = new QVBoxLayout(window);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(scroll);
}
} // namespace

FrameRoom frameRoom(const QWidget *window)
{
    // A window manager tells the frame only once the window is mapped; until
    // then (and where the platform draws less) the room of a titled frame.
    const FrameRoom titled = titledFrameRoom(window);
    if (window->testAttribute(Qt::WA_WState_Created) && window->isVisible()) {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        if (frame.height() - client.height() > titled.extra.height())
            return {frame.size() - client.size(), client.topLeft() - frame.topLeft()};
    }
    return titled;
}

FrameRoom titledFrameRoom(const QWidget *window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    // Some window managers draw the title bar taller than the style says.
    const int title = qMax(window->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                           2 * window->fontMetrics().height() + 4);
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return {QSize(2 * border, title + 2 * border), QPoint(border, title + border)};
}

QRect frameOf(const QWidget *window)
{
    const FrameRoom room = frameRoom(window);
    return QRect(window->geometry().topLeft() - room.client, window->size() + room.extra);
}

void placeWindow(QWidget *window, Placement placement)
{
    QWidget *opener = openerWindow(window);
    QWidget *anchor = nullptr;
    if (placement == Placement::Opener) {
        anchor = opener;
    } else if (placement == Placement::MainWindow) {
        QWidget *main = mainWindow();
        anchor = main && main != window && main->isVisible() ? main : opener;
    }
    QScreen *where = anchor ? anchor->screen() : window->screen();
    if (!where)
        where = QGuiApplication::primaryScreen();
    if (!where)
        return;
    const QRect available = where->availableGeometry();
    const FrameRoom room = frameRoom(window);
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (least.width() + room.extra.width() > available.width()
        || least.height() + room.extra.height() > available.height())
        scrollContents(window);
    const QRect frame
        = placement == Placement::Own
              ? keptInside(QRect(window->pos(), window->size() + room.extra), available)
              : placedFrame(window->size() + room.extra, anchor ? frameOf(anchor) : QRect(),
                            available);
    // The client's own place, inside the frame: a position given for the
    // frame is taken for the client by some window managers, which then put
    // the title bar above the screen.
    window->setGeometry(QRect(frame.topLeft() + room.client, frame.size() - room.extra));
}

namespace {
// Places its window at the first show it sees, then goes.
class FirstShow : public QObject
{
public:
    FirstShow(QWidget *window, Placement placement)
        : QObject(window)
        , m_placement(placement)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::Show && obj == parent()) {
            placeWindow(static_cast<QWidget *>(obj), m_placement);
            obj->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    Placement m_placement;
};
} // namespace

void placeOnFirstShow(QWidget *window, Placement placement)
{
    new FirstShow(window, placement);
}

} // namespace kq::platform

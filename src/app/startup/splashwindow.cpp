#include "app/startup/splashwindow.h"
#include "core/appservices.h"
#include "app/startup/loginwindow.h"
#include <QEventLoopLocker>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace qv {

namespace {
QLabel* splashLabel(QWidget* parent, const char* name, int leftTwips, int topTwips, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    l->move(tw(leftTwips), tw(topTwips));
    return l;
}
}  // namespace

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("frmLogo");
    setFixedSize(tw(5865), tw(3240));

    Label1 = splashLabel(this, "Label1", 2955, 885, AppTitle());
    QFont big = Label1->font();
    big.setPointSize(12);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->resize(width() - Label1->x() - tw(120), Label1->sizeHint().height());

    Label2 = splashLabel(this, "Label2", 4140, 1560, "版本   " + AppVersion());
    Label2->adjustSize();
    Label3 = splashLabel(this, "Label3", 2280, 2760, "技术支持：Quvela 软件工作室");
    Label3->adjustSize();
    Label4 = splashLabel(this, "Label4", 2280, 3000, "服务电话：400-000-0000");
    Label4->adjustSize();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    // A coarse timer (Qt's default) may end the second up to 5 % early or late: the splash stays
    // exactly its second and the login window follows at once.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &SplashWindow::Timer1_Timer);

    if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
}

void SplashWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // One second from the moment the splash appears.
    if (!Timer1->isActive()) Timer1->start();
}

void SplashWindow::Timer1_Timer()
{
    Timer1->stop();
    // The program must not end in the instant between the splash and the login window.
    QEventLoopLocker keepRunning;
    hide();
    auto* login = new LoginWindow();
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    close();
    deleteLater();
}

void SplashWindow::mousePressEvent(QMouseEvent* e)
{
    // A click on the splash does nothing; the timer alone closes it.
    e->accept();
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    // The background picture: an evening sky over a row of residential towers.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(22, 48, 104));
    sky.setColorAt(0.7, QColor(64, 112, 176));
    sky.setColorAt(1, QColor(232, 176, 96));
    p.fillRect(rect(), sky);

    const int base = height() - tw(720);
    const struct { int x, w, h; } towers[] = {{8, 34, 96}, {46, 26, 70}, {76, 40, 128}, {120, 30, 84}, {154, 22, 60}};
    for (const auto& t : towers) {
        const QRect r(t.x, base - t.h, t.w, t.h);
        p.fillRect(r, QColor(18, 30, 60));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 130));
        for (int y = r.top() + 6; y < r.bottom() - 6; y += 10)
            for (int x = r.left() + 4; x < r.right() - 4; x += 8)
                if (((x * 7 + y * 3) / 5) % 3) p.drawRect(x, y, 3, 4);
    }
    p.fillRect(0, base, width(), height() - base, QColor(16, 26, 48));
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawLine(tw(2280), tw(2700), width() - tw(240), tw(2700));
    p.setPen(QPen(QColor(255, 255, 255, 160), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

}  // namespace qv

#include "widgets/program_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelikon {
namespace {

// An icon that is made by `make` the first time anything about it is asked, and from then on
// answers as that icon.
class DeferredIconEngine : public QIconEngine {
  public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // Given in device pixels; the icon takes the size the picture covers on screen.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("pelikon-deferred"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

  private:
    const QIcon& icon() {
        if (!icon_) icon_ = make_();
        return *icon_;
    }

    std::function<QIcon()> make_;
    std::optional<QIcon> icon_;
};

}  // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    // The tool bar passes a plain option (state, direction, palette): kept by value. Any other
    // kind would be cut short by a copy, and is asked at once.
    if ((icon != SP_ToolBarHorizontalExtensionButton &&
         icon != SP_ToolBarVerticalExtensionButton) ||
        (option != nullptr && option->type != QStyleOption::SO_Default))
        return QProxyStyle::standardIcon(icon, option, widget);
    const std::optional<QStyleOption> kept =
        option != nullptr ? std::optional<QStyleOption>(*option) : std::nullopt;
    // The button may outlive this style (the application's style can be replaced): the
    // picture then comes from the style in effect.
    const QPointer<const ProgramStyle> self(this);
    const QPointer<const QWidget> button(widget);
    return QIcon(new DeferredIconEngine([self, button, icon, kept] {
        const QStyle* style = self ? self->baseStyle() : QApplication::style();
        return style->standardIcon(icon, kept ? &*kept : nullptr, button.data());
    }));
}

}  // namespace pelikon

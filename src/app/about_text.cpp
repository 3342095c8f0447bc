/*
 * Builds the About box text and a web page address from fixed strings, build constants and the
 * caller's site. Both functions are stateless and return a new string on each call.
 */
#include "app/about_text.h"

#include <QStringList>

#include "pelikon/build_config.h"

namespace pelikon {

// Each list entry is one paragraph or heading line, and an empty QString stands for a blank line.
// The build constants are decoded as UTF-8, so they may hold Cyrillic.
QString aboutText() {
    const QStringList lines = {
        QStringLiteral("Версия: 1.0 Beta (26.06.09)"),
        QStringLiteral("Разработчик: ") + QString::fromUtf8(build::kDeveloper),
        QStringLiteral("Поддержка: ") + QString::fromUtf8(build::kSupportUrl),
        QString(),
        QStringLiteral(
            "Программа Pelikon позволяет отправлять любое количество СМС-сообщений Вашим "
            "клиентам, покупателям, сотрудникам и т.п. Рассылать можно новости, информацию, а "
            "так же уведомления о каких-либо Важных событиях."),
        QString(),
        QStringLiteral(
            "Примеры рассылок: напоминание клиенту о скором завершении срока действия заказанной "
            "услуги, поздравления с днем рождения, информационные сообщения о балансе счета "
            "клиента, сообщения о важных событиях, рассылка текстовых купонов на скидку и тп."),
        QString(),
        QStringLiteral(
            "Рассылка SMS сообщений - это наиболее востребованный инструмент для проведения "
            "кампаний по мобильному маркетингу и своевременному уведомлению информационных "
            "подписчиков. Рассылка сообщений производится на номера любых операторов связи "
            "России!"),
        QString(),
        QStringLiteral("Рассылка может быть анонимной, Вы можете выбрать имя отправителя из "
                       "нескольких вариантов!"),
        QString(),
        QStringLiteral(
            "Для защиты от спама операторы связи будут игнорировать повторяющие SMS одному и тому "
            "же абоненту, то есть одинаковый текст можно отправить не более одного раза в день!"),
    };
    // The separator goes between entries only: "a", "", "b" gives "a\n\nb", one blank line and no
    // newline at the end.
    return lines.join(QLatin1Char('\n'));
}

// `site` is used as it stands and the path brings its own slash, so a `site` that ends in one
// gives two in a row.
QString programPageAddress(const QString& site) {
    return site + QStringLiteral("/page.asp?page=soft&id=345");
}

}  // namespace pelikon

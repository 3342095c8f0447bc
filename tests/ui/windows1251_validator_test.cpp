// The filter on every field whose text goes to the gateway: what Windows-1251 can carry gets in,
// anything else is refused whole, typed or pasted.
#include "gateway/ui/windows1251_validator.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace pelikon {
namespace {

TEST(Windows1251Validator, AcceptsExactlyWhatWindows1251Carries) {
    struct Case {
        const char* text;
        QValidator::State state;
    };
    const Case cases[] = {
        {"", QValidator::Acceptable},
        {"ivan@mail.ru", QValidator::Acceptable},
        {"иван@почта.рф", QValidator::Acceptable},
        {"Ёж ё № € « » — ‰", QValidator::Acceptable},
        {"http://шлюз.рф/?a=b&c", QValidator::Acceptable},
        {"\t\r\n", QValidator::Acceptable},
        {"日本", QValidator::Invalid},
        {"密码", QValidator::Invalid},
        {"Ω", QValidator::Invalid},
        {"müller.example", QValidator::Invalid},  // ü is not in the Cyrillic table
        {"smile 😀", QValidator::Invalid},         // outside the basic plane
        {"Иван日", QValidator::Invalid},
    };
    const Windows1251Validator validator;
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        int pos = text.size();
        EXPECT_EQ(validator.validate(text, pos), c.state) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << "altered: " << c.text;
    }
}

TEST(Windows1251Validator, AFieldRefusesAnInsertWholeAndKeepsWhatItHad) {
    QLineEdit field;
    field.setValidator(new Windows1251Validator(&field));
    field.insert(QStringLiteral("Иван"));
    field.insert(QStringLiteral(" и 日本"));  // not stripped to " и "
    EXPECT_EQ(field.text(), QStringLiteral("Иван"));
    field.insert(QStringLiteral(" €№"));
    EXPECT_EQ(field.text(), QStringLiteral("Иван €№"));
}

}  // namespace
}  // namespace pelikon

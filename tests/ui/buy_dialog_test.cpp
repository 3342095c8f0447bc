// The buying dialog through the program's real windows against the gateway emulator: the price
// query with the signed-in login, the price reply, the quantity and the shop page it opens,
// in the user's regional format.
#include "gateway/ui/buy_dialog.h"

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTest>

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/account.h"
#include "pelikon/build_config.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/modal.h"
#include "support/program_harness.h"
#include "support/program_options.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"
#include "widgets/web_opener.h"

namespace pelikon {
namespace {

using emulator::Fault;
using test::control;

// The "@" in it shows up as %40 in the price query and in the shop address, so the tests also see
// that the login is percent-encoded.
const QString kDemo = QStringLiteral("demo@pelikon.example");

// The expected shop address up to and including `query`, which is appended as it stands and so
// must already be percent-encoded ("," as %2C). Tests that care about the first parameters alone
// compare with startsWith().
QString shop(const char* query) {
    return QString::fromUtf8(build::kServiceUrl) + QStringLiteral("/page.asp?page=shopin&sid=1&") +
           QString::fromUtf8(query);
}

// What one showing left behind.
struct Showing {
    // QDialog's own code when the dialog closed itself, -1 when the test closed it.
    int result = 0;
    QString price;            // Label4 while open
    bool stayedOpen = false;  // after "Купить", when it was pressed
};

// Members are initialised in the order they are declared and before the constructor's body, and
// the body's order matters too: the locale is changed before the program starts, and the web
// opener is replaced after that.
class BuyDialogTest : public ::testing::Test {
  protected:
    BuyDialogTest() {
        // The regional format of a Russian desktop: "," separates the decimals.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        program_.start();
        // Addresses are collected instead of going to a browser. The lambda holds `this`, so it
        // must not stay installed longer than the fixture lives.
        previousOpener_ = setWebOpener([this](const QString& address) { opened.append(address); });
    }
    // Runs before the members are destroyed. `opened` goes first of them, so an opener still
    // installed while program_ shuts down would append to a dead list.
    ~BuyDialogTest() override {
        setWebOpener(std::move(previousOpener_));
        QLocale::setDefault(locale_);
    }

    // The dialog belongs to the program and is shown several times within some tests: the shop
    // code and the price label of one showing are still there in the next.
    TForm10& dialog() { return *program_.dialogs().buy; }
    QLineEdit* quantity() { return control<QLineEdit>(dialog(), "Edit1"); }
    QPushButton* buy() { return control<QPushButton>(dialog(), "Button1"); }

    // Shows the dialog with this price reply; with a quantity, types it (as pasted) and buys.
    Showing show(const std::string& reply, const char* amount = nullptr) {
        // Queued before the dialog opens, because the price query goes out on opening. The fault
        // covers one request, so a reply is used up by its own showing.
        program_.gateway().failNext(1, Fault::fixedBody(reply));
        Showing showing;
        // The lambda runs while the dialog is open. The price is read first, since a successful
        // purchase closes the dialog.
        showing.result = test::execWhile(dialog(), [&] {
            showing.price = control<QLabel>(dialog(), "Label4")->text();
            if (amount == nullptr) return;
            // setText() goes past the key filter, as a paste does, so "abc" gets into the field;
            // the maximum length still applies. click() does nothing on a disabled button, so a
            // quantity of "" or "0" would buy nothing and raise no box.
            quantity()->setText(QString::fromUtf8(amount));
            buy()->click();
            showing.stayedOpen = dialog().isVisible();
        });
        return showing;
    }

    // Declared first and filled by QLocale's default constructor, it keeps the locale that was in
    // effect before the constructor's body sets the Russian one.
    const QLocale locale_;
    test::ProgramHarness program_;
    // A reference to the harness's own list: clearing it in a test clears what the harness has
    // recorded.
    QList<BoxRequest>& boxes_ = program_.boxes();
    WebOpener previousOpener_;
    QStringList opened;
};

// A restore after minimising is no new opening: no new price query, and with the gateway gone
// meanwhile the dialog does not close under the user's hands.
TEST_F(BuyDialogTest, ASpontaneousShowAsksNothingAndKeepsTheDialogOpen) {
    program_.gateway().failNext(1, Fault::fixedBody("1,5|7"));
    const int result = test::execWhile(dialog(), [&] {
        quantity()->setText(QStringLiteral("12"));
        // Counted after the opening query, so a further query of any kind would raise the number.
        const std::size_t before = program_.gateway().requests().size();
        // If the show event did ask for a price, the query would fail and the dialog would close,
        // which the checks below would notice.
        program_.gateway().failNext(5, Fault::httpStatus(500));
        QShowEvent restored;
        // QEvent has no public way to set this flag; Qt Test's helper class can. A spontaneous
        // event is one that comes from the window system, as on a restore.
        QSpontaneKeyEvent::setSpontaneous(&restored);
        // Delivered as the window system delivers it (sendEvent would clear the flag).
        QCoreApplication::instance()->notify(&dialog(), &restored);
        QTest::qWait(50);  // a close would have come by now
        EXPECT_EQ(program_.gateway().requests().size(), before);
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_EQ(quantity()->text(), QStringLiteral("12"));
        // The failures were not used up; they are dropped before the dialog is closed so that no
        // later request meets them.
        program_.gateway().clearFaults();
    });
    EXPECT_EQ(result, -1);  // closed by the test, not by itself
    EXPECT_TRUE(boxes_.isEmpty());
}

// A captive portal answers the price query with its page: shown as the text it is.
TEST_F(BuyDialogTest, APriceReplyIsShownAsPlainText) {
    const Showing showing = show("<h1>Wi-Fi login</h1>|7");
    EXPECT_EQ(showing.price, QStringLiteral("<h1>Wi-Fi login</h1> руб."));
    // text() returns the raw string whatever the format is, so this check is the one that rules
    // out the reply being rendered as HTML.
    EXPECT_EQ(control<QLabel>(dialog(), "Label4")->textFormat(), Qt::PlainText);
}

// The dialog is not shown here: these are its texts before any price has come, hence "0 руб." and
// a quantity of 1.
TEST_F(BuyDialogTest, TheWindowHasItsTexts) {
    EXPECT_EQ(dialog().windowTitle(), QStringLiteral("Покупка SMS"));
    EXPECT_EQ(dialog().size(), QSize(360, 205));
    EXPECT_EQ(control<QLabel>(dialog(), "Label1")->text(), QStringLiteral("Покупка SMS"));
    EXPECT_EQ(control<QLabel>(dialog(), "Label2")->text(),
              QStringLiteral("Укажите количество приобретаемых SMS"));
    EXPECT_EQ(control<QLabel>(dialog(), "Label3")->text(), QStringLiteral("Цена за один SMS:"));
    EXPECT_EQ(control<QLabel>(dialog(), "Label4")->text(), QStringLiteral("0 руб."));
    EXPECT_EQ(control<QLabel>(dialog(), "Label6")->text(),
              QStringLiteral("(плюс комиссия платёжной системы)"));
    EXPECT_EQ(control<QLabel>(dialog(), "Label5")->buddy(), quantity());
    EXPECT_EQ(quantity()->text(), QStringLiteral("1"));
    EXPECT_EQ(quantity()->maxLength(), 4);
    EXPECT_EQ(buy()->text(), QStringLiteral("Купить"));
    EXPECT_TRUE(buy()->isDefault());
}

// The program's login in effect goes out, never the main window's caption for no sign-in yet.
TEST_F(BuyDialogTest, ThePriceQueryAndTheShopPageCarryTheProgramsLogin) {
    // No login yet, so both addresses end in an empty value. The total is 1,5 x 3 = 4,5, with the
    // comma sent as %2C, and shop code 7 goes out as sids=1117.
    Showing before = show("1,5|7", "3");
    EXPECT_EQ(program_.gateway().requests().back().target, "/shlus/shlus.asp?price=");
    EXPECT_EQ(before.price, QStringLiteral("1,5 руб."));
    EXPECT_EQ(before.result, QDialog::Accepted);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], shop("price=4%2C5&sids=1117&email="));

    // The same dialog picks up the new login at its next showing, for the query and for the shop
    // page alike.
    program_.windows().objects().values.setLogin(kDemo);
    show("1,5|7", "3");
    EXPECT_EQ(program_.gateway().requests().back().target,
              "/shlus/shlus.asp?price=demo%40pelikon.example");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], shop("price=4%2C5&sids=1117&email=demo%40pelikon.example"));
    EXPECT_TRUE(boxes_.isEmpty());
}

// The total is price times quantity in decimal arithmetic, cut to four places and without trailing
// zeros: 0,75 x 4 gives 3, not 3,00. Binary floating point would turn 0,1 x 3 into slightly more
// than 0,3. 2 x 9999 = 19998 shows that no group separator gets into the address.
TEST_F(BuyDialogTest, TotalsAreExactInTheRegionalFormat) {
    struct Case {
        const char* reply;
        const char* quantity;
        const char* price;  // the total as the address carries it
    };
    const Case cases[] = {
        {"0,75|1", "2", "price=1%2C5"},
        {"0,75|1", "4", "price=3"},
        {"0,1|1", "3", "price=0%2C3"},
        {"1,5|1", "00", "price=0"},  // "00" is not "0": the button takes it
        {"2|1", "9999", "price=19998"},
        {"0,33335|1", "1", "price=0%2C3334"},  // five places: half away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + std::string(" x ") + c.quantity);
        // Emptied for each case, so that one address means this case opened it.
        opened.clear();
        const Showing showing = show(c.reply, c.quantity);
        EXPECT_EQ(showing.result, QDialog::Accepted);
        ASSERT_EQ(opened.size(), 1);
        // The "&sids=" after the price closes the number: without it "price=0%2C3" would also
        // accept a total of 0,3334.
        EXPECT_TRUE(opened[0].startsWith(shop(c.price) + QStringLiteral("&sids=")))
            << opened[0].toStdString();
    }
    EXPECT_TRUE(boxes_.isEmpty());
}

TEST_F(BuyDialogTest, ThePointSeparatesDecimalsWhereTheRegionSaysSo) {
    // Changed after the program has started, so the dialog has to look up the default locale when
    // it works with the price, not once at start. The total 1.5 x 3 = 4.5 needs no
    // percent-encoding. The destructor puts the first locale back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    show("1.5|7", "3");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(shop("price=4.5&sids=1117")));
}

// With the Russian format "1.5" is no more a number than "abc". The label still shows the field
// before the bar as received, and the whole showing, opening and press together, raises one box.
TEST_F(BuyDialogTest, APriceInAnotherFormatIsAnErrorAndNothingOpens) {
    for (const char* reply : {"1.5|7", "abc|7"}) {
        SCOPED_TRACE(reply);
        boxes_.clear();
        const Showing showing = show(reply, "3");
        const QString price = QString::fromUtf8(reply).section(u'|', 0, 0);
        EXPECT_EQ(showing.price, price + QStringLiteral(" руб."));
        ASSERT_EQ(boxes_.size(), 1);
        EXPECT_EQ(boxes_[0].text,
                  QStringLiteral("'%1' is not a valid floating point value.").arg(price));
        EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
        EXPECT_TRUE(showing.stayedOpen);
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(BuyDialogTest, AShopCodeThatIsNoWholeNumberIsAnErrorAndTheEarlierOneStays) {
    // A showing without a purchase, which leaves shop code 7 behind in the dialog.
    show("1,5|7");
    EXPECT_TRUE(boxes_.isEmpty());

    // The price is taken although the code is refused: 1,25 x 2 = 2,5 is sold under the earlier
    // code, still sids=1117. The box does not stop the purchase.
    const Showing showing = show("1,25|x", "2");
    EXPECT_EQ(showing.price, QStringLiteral("1,25 руб."));  // the new price still shows
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("'x' is not a valid integer value."));
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(shop("price=2%2C5&sids=1117&")));
}

// Without a bar the same "2" serves for both: the total is 2 x 1 = 2, and shop code 2 goes out as
// sids=1112.
TEST_F(BuyDialogTest, AReplyOfOneFieldIsBothPriceAndShopCode) {
    const Showing showing = show("2", "1");
    EXPECT_EQ(showing.price, QStringLiteral("2 руб."));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(shop("price=2&sids=1112&")));
}

TEST_F(BuyDialogTest, WithoutAPriceReplyItClosesAtOnceSayingNothing) {
    show("1,5|7");
    program_.gateway().failNext(5, Fault::httpStatus(500));
    // Reached if the dialog fails to close by itself: exec() then returns -1 instead of Rejected,
    // and the test fails rather than hangs.
    QTimer::singleShot(20000, &dialog(), [this] { dialog().done(-1); });
    // Plain exec() and not show(): the dialog closes on opening, so there is nothing to do while
    // it is open.
    const int result = dialog().exec();

    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(boxes_.isEmpty());
    // The label keeps the price of the earlier showing.
    EXPECT_EQ(control<QLabel>(dialog(), "Label4")->text(), QStringLiteral("1,5 руб."));
    EXPECT_TRUE(opened.isEmpty());
}

// The request itself succeeds, with an empty body. One request in all shows that the query is not
// repeated after it.
TEST_F(BuyDialogTest, AnEmptyPriceReplyIsNoReply) {
    program_.gateway().failNext(1, Fault::fixedBody(""));
    QTimer::singleShot(20000, &dialog(), [this] { dialog().done(-1); });
    EXPECT_EQ(dialog().exec(), QDialog::Rejected);
    EXPECT_EQ(program_.gateway().requests().size(), 1u);
    EXPECT_TRUE(boxes_.isEmpty());
}

// "abc" is neither empty nor "0", so the button is enabled and the press gets as far as reading
// the number.
TEST_F(BuyDialogTest, PastedTextInTheQuantityIsAnErrorAndNothingOpens) {
    const Showing showing = show("1,5|7", "abc");
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("'abc' is not a valid integer value."));
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
    EXPECT_TRUE(showing.stayedOpen);
    EXPECT_TRUE(opened.isEmpty());
}

// The rule looks at the text, not at its value: "00" enables the button and buys for a total of 0.
TEST_F(BuyDialogTest, TheButtonWaitsForAQuantityOtherThanZero) {
    struct Case {
        const char* text;
        bool enabled;
    };
    for (const Case c :
         {Case{"", false}, Case{"0", false}, Case{"00", true}, Case{"1", true}, Case{"10", true}}) {
        quantity()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(buy()->isEnabled(), c.enabled) << '"' << c.text << '"';
    }
}

TEST_F(BuyDialogTest, TheQuantityTakesDigitsFromTheKeyboard) {
    quantity()->clear();
    // Key events pass through the field's filter, unlike setText(): "x", "," and "." are dropped
    // and 1, 2 and 3 remain.
    QTest::keyClicks(quantity(), QStringLiteral("1x,2.3"));
    EXPECT_EQ(quantity()->text(), QStringLiteral("123"));
    QTest::keyClick(quantity(), Qt::Key_Backspace);
    EXPECT_EQ(quantity()->text(), QStringLiteral("12"));
    // "12" has room for two more characters, so 3 and 4 go in and 5 and 6 are refused.
    QTest::keyClicks(quantity(), QStringLiteral("3456"));
    EXPECT_EQ(quantity()->text(), QStringLiteral("1234"));  // at most 4
}

}  // namespace
}  // namespace pelikon

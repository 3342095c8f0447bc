#include "site_pages.h"

#include "gateway_rules.h"

namespace pelikon::emulator {
namespace {

// Neither argument is escaped here: `body` is markup, and `title`, used for both the tab and the
// heading, is a literal in both callers.
std::string page(std::string_view title, const std::string& body) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>";
    html += title;
    html += "</title></head>\n<body style=\"font-family: sans-serif; max-width: 40em\">\n<h1>";
    html += title;
    html += "</h1>\n";
    html += body;
    html +=
        "<p><small>Эту страницу показывает эмулятор SMS-шлюза Pelikon: настоящий сайт "
        "сервиса здесь не открывался.</small></p>\n</body></html>\n";
    return html;
}

std::string programPage() {
    return page("Pelikon для Windows и Linux",
                "<p>Здесь сайт сервиса предложил бы скачать последнюю версию программы Pelikon "
                "и рассказал бы о её возможностях.</p>\n");
}

std::string shopPage(const std::vector<Param>& params) {
    // A missing parameter reads as "", so the page is still built, with a blank in that place.
    const std::string sids = valueOf(params, "sids");
    // The shop code follows the fixed prefix "111".
    const std::string code = sids.starts_with("111") ? sids.substr(3) : sids;
    return page("Покупка SMS",
                "<p>Здесь магазин сервиса принял бы оплату.</p>\n<ul>\n<li>Сумма: " +
                    escapeHtml(valueOf(params, "price")) +
                    " руб.</li>\n<li>Товар: SMS-сообщения, "
                    "код магазина " +
                    escapeHtml(code) +
                    "</li>\n<li>Покупатель: " + escapeHtml(valueOf(params, "email")) +
                    "</li>\n</ul>\n<p>Деньги не списываются, баланс не меняется.</p>\n");
}

}  // namespace

// Works in a single pass, so the '&' of an entity just written is not escaped again. Going byte by
// byte leaves UTF-8 letters intact, since the bytes of a multi-byte character never equal these
// ASCII ones.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<std::string> sitePage(const std::vector<Param>& params) {
    const std::string name = valueOf(params, "page");
    if (name == "soft") return programPage();
    if (name == "shopin") return shopPage(params);
    // Also the result when "page" is absent, since its value is then "".
    return std::nullopt;
}

}  // namespace pelikon::emulator

/*
 * Builds the X-status catalogue once from a list of titles, deriving each id and picture name from
 * the title's position.
 */
#include "domain/x_status_asset.h"

#include <array>

namespace ostrel {

const std::vector<XStatusAsset> &xStatusAssets() {
    static const std::vector<XStatusAsset> catalogue = [] {
        // Titles in id order: the first is "status_014", each next id one higher.
        static constexpr std::array titles{
            "Кушаю хот-дог",  "Пью кофе",      "Курю",         "Болею",           "На работе",
            "Ушёл курить",    "Сплю",          "В школе",      "За рулём",        "На встрече",
            "Кушаю",          "С любимым",     "Разговариваю", "Выходной",        "Обедаю",
            "Йа креведко",    "Слушаю музыку", "В шоке",       "Злой",            "Хочу спать",
            "В кино",         "На вечеринке",  "В отпуске",    "Играю",           "Развлекаюсь",
            "Печатаю статью", "Упражняюсь",    "Настроение ок", "С днём рождения!", "Устал",
            "Охочусь",        "Готовлю",       "Держусь",      "Красив!",
        };
        // Since ids follow position, inserting or removing a title in the middle would renumber
        // all later ones and pair them with other pictures; appending leaves existing ids intact.
        constexpr int firstNumber = 14;
        std::vector<XStatusAsset> assets;
        assets.reserve(titles.size());
        for (std::size_t i = 0; i < titles.size(); ++i) {
            // The number is zero-padded to three digits: index 0 gives "status_014" and the last
            // of the 34 titles, index 33, gives "status_047".
            const QString id = QStringLiteral("status_%1").arg(firstNumber + int(i), 3, 10, QLatin1Char('0'));
            assets.push_back({id, id + QStringLiteral(".png"), QString::fromUtf8(titles[i])});
        }
        return assets;
    }();
    return catalogue;
}

} // namespace ostrel

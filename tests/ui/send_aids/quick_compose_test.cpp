// The quick-compose rules of both forms: the route, what is had and what is sought in the
// order of the notice type, the freight, and the appending to text already composed.
#include "ui/send/quick_compose.h"

#include <QtTest>

// The test table carries the forms inside a QVariant, so QTest::addColumn and QFETCH need both
// structs known as metatypes. The macro specialises a Qt template and therefore has to stand
// outside the kemo namespace, with the full type names.
Q_DECLARE_METATYPE(kemo::QuickComposeForm)
Q_DECLARE_METATYPE(kemo::ListComposeForm)

namespace kemo {
namespace {

// Start city and town, then destination city and town. "无" in a town field stands for no town: the
// expected texts read "杭州->上海", with the word left out.
QuickRoute hangzhou_to_shanghai() { return {"杭州", "无", "上海", "无"}; }

// The page's own example: 零担 5 吨, one 6.8-metre truck of no chosen kind, 价格面议.
QuickComposeForm example(int type) {
    // The rows below copy this form and change a few fields, so a changed default here shifts most
    // expected texts of page 1. truck_type is left as the struct sets it and adds nothing to
    // "1辆6.8米车".
    QuickComposeForm f;
    f.route = hangzhou_to_shanghai();
    f.type = type;
    f.goods = "零担";
    f.goods_count = "5";
    f.goods_unit = "吨";
    f.truck_count = "1";
    f.truck_length = "6.8";
    f.freight_text = "价格面议";
    f.freight_unit = "吨";
    return f;
}

// The picked entries are a single space and not an empty string, as on a page whose lists still
// stand on their blank first entry. goods_unit is filled although there is no quantity, which must
// leave no trace in the text. The type is left to the struct's default, which has to give the
// cargo order.
ListComposeForm list_form() {
    ListComposeForm f;
    f.route = {"杭州", "无", "", ""};
    f.goods = " ";
    f.goods_unit = "吨";
    f.truck_length = " ";
    f.truck_type = " ";
    f.price_unit = " ";
    return f;
}

}  // namespace

class QuickComposeTest : public QObject {
    Q_OBJECT
  private slots:
    void page1_data() {
        QTest::addColumn<QuickComposeForm>("form");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cargo") << example(1)
                               << QStringLiteral("杭州->上海,有零担5吨,求1辆6.8米车,价格面议");
        QTest::newRow("trucks") << example(2)
                                << QStringLiteral("杭州->上海,有1辆6.8米车,求零担5吨,价格面议");
        // Both units are set but there is no amount for either, so neither may show. With no
        // destination the arrow goes too, and the bare words "货" and "车" take the places of goods
        // and truck.
        QuickComposeForm start_only;
        start_only.route = {"杭州", "无", "", ""};
        start_only.goods_unit = "吨";
        start_only.freight_unit = "吨";
        QTest::newRow("start only") << start_only << QStringLiteral("杭州有货,求车");
        QuickComposeForm with_towns = example(1);
        with_towns.route = {"杭州", "萧山区", "上海", "浦东新区"};
        QTest::newRow("towns") << with_towns
                               << QStringLiteral(
                                      "杭州萧山区->上海浦东新区,有零担5吨,求1辆6.8米车,价格面议");
        // The arrow hangs on the destination and not on the start: with the start city empty the
        // text still opens with "->上海".
        QuickComposeForm no_start = example(1);
        no_start.route.from_city.clear();
        QTest::newRow("no start") << no_start
                                  << QStringLiteral("->上海,有零担5吨,求1辆6.8米车,价格面议");
        // A number wins over the description, and carries its unit.
        QuickComposeForm freight = example(1);
        // freight_text still holds "价格面议" from the example, so the row proves that the figure
        // displaces it: 300 and 方 become "300元/方".
        freight.freight = "300";
        freight.freight_unit = "方";
        QTest::newRow("freight number")
            << freight << QStringLiteral("杭州->上海,有零担5吨,求1辆6.8米车,300元/方");
        // Goods without a name but with a quantity; a kind of truck without count or length.
        QuickComposeForm quantity_only = example(1);
        // Without a name the quantity is followed by the general word: 5 and 件 give "5件货". The
        // cleared freight must leave no comma at the end.
        quantity_only.goods.clear();
        quantity_only.goods_unit = "件";
        quantity_only.truck_count.clear();
        quantity_only.truck_length.clear();
        quantity_only.truck_type = "高栏车";
        quantity_only.freight_text.clear();
        QTest::newRow("quantity only")
            << quantity_only << QStringLiteral("杭州->上海,有5件货,求高栏车");
        // Copied after the changes above, so the truck is still a bare "高栏车" and the freight
        // empty. The unit 件 stays set, but without a count it is not written. Type 2 puts the
        // truck behind "有" and the goods behind "求".
        QuickComposeForm goods_only = quantity_only;
        goods_only.goods = "钢材";
        goods_only.goods_count.clear();
        goods_only.type = 2;
        QTest::newRow("goods without quantity")
            << goods_only << QStringLiteral("杭州->上海,有高栏车,求钢材");
    }
    void page1() {
        QFETCH(QuickComposeForm, form);
        QFETCH(QString, expected);
        // Compared as QString so that a failure prints readable Chinese text.
        QCOMPARE(QString::fromStdString(compose_quick_notice(form)), expected);
    }

    void page3_data() {
        QTest::addColumn<ListComposeForm>("form");
        QTest::addColumn<QString>("expected");
        // Blank entries are nothing picked.
        QTest::newRow("nothing picked") << list_form() << QStringLiteral("杭州有货,求车");
        ListComposeForm both = list_form();
        both.price = "300";
        both.price_unit = "元/吨";
        QTest::newRow("number and unit") << both << QStringLiteral("杭州有货,求车,300元/吨");
        // The unit list also holds whole descriptions such as "运价面议", so an entry without a figure
        // is written as it stands.
        ListComposeForm unit_only = list_form();
        unit_only.price_unit = "元/吨";
        QTest::newRow("unit alone") << unit_only << QStringLiteral("杭州有货,求车,元/吨");
        ListComposeForm number_only = list_form();
        number_only.price = "300";
        QTest::newRow("number alone") << number_only << QStringLiteral("杭州有货,求车,300");
        // A blank unit and an empty one must end alike: "300" with no space or unit after it.
        ListComposeForm empty_unit = number_only;
        empty_unit.price_unit.clear();
        QTest::newRow("no unit list") << empty_unit << QStringLiteral("杭州有货,求车,300");
        // The lengths end in "米" already; the route and the order as on page 1.
        ListComposeForm full = list_form();
        // One town is real and the other "无", so the two ends are tested apart: "杭州西湖区" keeps its
        // town and "上海" stands alone. The length "9.6米" is joined as it is; a second "米" would
        // show up here.
        full.route = {"杭州", "西湖区", "上海", "无"};
        full.goods = "零担";
        full.goods_count = "5";
        full.truck_count = "2";
        full.truck_length = "9.6米";
        full.truck_type = "高栏车";
        full.price_unit = "运价面议";
        QTest::newRow("cargo") << full
                               << QStringLiteral(
                                      "杭州西湖区->上海,有零担5吨,求2辆9.6米高栏车,运价面议");
        ListComposeForm trucks = full;
        trucks.type = 2;
        QTest::newRow("trucks") << trucks
                                << QStringLiteral(
                                       "杭州西湖区->上海,有2辆9.6米高栏车,求零担5吨,运价面议");
    }
    void page3() {
        QFETCH(ListComposeForm, form);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(compose_list_notice(form)), expected);
    }

    // The separator ";" belongs between two notices, so an empty box must not get one in front.
    void appending_data() {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty box") << QString() << QStringLiteral("杭州有货,求车");
        QTest::newRow("text in the box")
            << QStringLiteral("X") << QStringLiteral("X;杭州有货,求车");
    }
    void appending() {
        QFETCH(QString, existing);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(append_notice(existing.toStdString(), "杭州有货,求车")),
                 expected);
    }
};

}  // namespace kemo

// The compose functions take plain structs and return strings, so these tests need no application
// object.
QTEST_APPLESS_MAIN(kemo::QuickComposeTest)
#include "quick_compose_test.moc"

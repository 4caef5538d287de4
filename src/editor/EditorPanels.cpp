/*
 * Defines the editing panels laid over the boxes of the waybill form and builds them as widgets. A
 * static table of panel designs says which boxes each panel covers, on which side of the form, in
 * how many columns, and which data-bound controls it holds in placement order. Lookups map a panel
 * name or a form part to its design. The form geometry supplies the panel's rectangle. BuildPanel
 * turns a design into a QFrame with a grid layout, sets it to that rectangle and then calls
 * FitPanelHeight. FitPanelHeight finds the design again through the frame's object name, so it can
 * be called after controls are shown or hidden.
 */
#include "EditorPanels.h"

#include "DBControls.h"
#include "TDBGrid.h"
#include "TMDLang.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

namespace qm {

namespace {

using K = ControlKind;

// A single-line edit design. simplify 0 marks neither mode, 1 marks a structured control, and 2
// marks a free-text control that BuildPanel hides at first. span is counted in panel columns.
ControlDesign E(const char* name, const char* field, const char* label, int simplify = 0, int span = 1) {
    return {K::Edit, QLatin1String(name), QLatin1String(field), QString::fromUtf8(label), simplify, span};
}
// A memo spans two columns by default. Once its span reaches the panel's column count, BuildPanel
// gives it a whole row.
ControlDesign M(const char* name, const char* field, const char* label, int simplify = 0, int span = 2) {
    return {K::Memo, QLatin1String(name), QLatin1String(field), QString::fromUtf8(label), simplify, span};
}
// Fixes the memo at that many text lines. With lines at zero or below, BuildPanel leaves it at a
// 38-pixel minimum height and free to grow.
ControlDesign Lines(ControlDesign memo, int lines) {
    memo.lines = lines;
    return memo;
}
// Other control kinds never carry a simplify mode. For Simplify the label is the box number as
// text, and for Title it is the text shown.
ControlDesign C(K kind, const char* name, const char* field = "", const char* label = "", int span = 1) {
    return {kind, QLatin1String(name), QLatin1String(field), QString::fromUtf8(label), 0, span};
}

// The structured parts of a sender (S) or recipient (R) and their labels.
QVector<ControlDesign> partyControls(char p, const QVector<int>& numbers) {
    struct Part {
        const char* column;
        const char* label;
    };
    // The parts are paired with numbers by position: numbers[i] names the edit of part i. A
    // shorter list yields QVector::value's 0, giving "DBEdit0". UNPN has an empty label, so
    // BuildPanel gives it no QLabel.
    const Part parts[] = {{"ADDRIND", "Индекс"}, {"COUNTRYN", "Страна"}, {"COUNTRYC", "Код страны"},
                          {"REGION", "Регион"},  {"ADDRCITY", "Город"},  {"ADDRUL", "Ул."},
                          {"ADDRDOM", "Дом"},    {"OKPO", "ОКПО"},       {"UNPN", ""},
                          {"UNP", "УНП"},        {"MFO", "МФО"},         {"RS", "Р/С"},
                          {"BANK", "Банк"},      {"BANKT", "Город"}};
    QVector<ControlDesign> out;
    int i = 0;
    for (const Part& part : parts) {
        const QByteArray name = "DBEdit" + QByteArray::number(numbers.value(i++));
        // The party letter prefixes the column: 'S' + "ADDRIND" gives "SADDRIND", and 'R' gives
        // "RADDRIND".
        const QByteArray column = QByteArray(1, p) + part.column;
        out << ControlDesign{
            K::Edit, QString::fromLatin1(name), QString::fromLatin1(column), QString::fromUtf8(part.label), 1,
            1};
    }
    return out;
}

// What the small button of a box switches between, and what it clears.
QString SimplifyHint(int box) {
    // The box arrives as the Simplify control's label converted with toInt. A label that is not a
    // number becomes 0 and gets the generic hint.
    switch (box) {
    case 1:
        return QStringLiteral("Графа 1: переключить между отдельными полями отправителя и одним текстом. "
                              "Данные отправителя в графе будут очищены.");
    case 4:
        return QStringLiteral("Графа 4: переключить между отдельными полями получателя и одним текстом. "
                              "Данные получателя в графе будут очищены.");
    case 6:
        return QStringLiteral("Графа 6: переключить между списком пограничных станций и одним текстом. "
                              "Станции или текст графы будут очищены.");
    case 23:
        return QStringLiteral("Графа 23: переключить между списком платежей и одним текстом. "
                              "Платежи или текст графы будут очищены.");
    case 24:
        return QStringLiteral("Графа 24: переключить между списком приложенных документов и одним текстом. "
                              "Документы или текст графы будут очищены.");
    default:
        return QStringLiteral("Упростить/усложнить графу");
    }
}

// Each design lists its name, its caption, its form side, the boxes it covers, one of its control
// names, its column count and its controls in placement order.
QVector<PanelDesign> makePanels() {
    QVector<PanelDesign> v;
    const FormSide F = FormSide::Front;

    // Box 0 is no real box: PanelArea reads it as the strip left of box 29.
    v << PanelDesign{"Panel_G0_1",
                     "G0",
                     F,
                     {0},
                     "DBEdit1",
                     2,
                     {E("DBEdit1", "TRAIN", "Поезд"), E("DBEdit2", "SMGSPLANN", "Заявка")}};

    // In four columns, the name (span 2), the code and the directory button fill row one, and the
    // fourteen structured parts follow four per row. The SADDR memo is the free-text alternative,
    // hidden at start.
    PanelDesign g1{"Panel_G1", "G1", F, {1}, "DBEdit10", 4, {}};
    g1.controls << E("DBEdit10", "SNAME", "1 Отправитель", 0, 2) << E("DBEdit9", "SCODE", "Код")
                << C(K::NsiButton, "nsiButton1")
                << partyControls('S', {11, 12, 13, 14, 15, 16, 17, 50, 51, 52, 53, 54, 55, 56})
                << M("DBMemo18", "SADDR", "Адрес", 2, 4) << E("DBEdit57", "SMGSFIO", "Подпись", 0, 2)
                << C(K::Simplify, "BitBtn1", "", "1") << C(K::CheckDop, "CheckDOP_G1");
    v << g1;

    // Laid out the same way as box 1, with the recipient's 'R' columns and its own edit numbers.
    PanelDesign g4{"Panel_G4", "G4", F, {4}, "DBEdit18", 4, {}};
    g4.controls << E("DBEdit18", "RNAME", "4 Получатель", 0, 2) << E("DBEdit19", "RCODE", "Код")
                << C(K::NsiButton, "nsiButton4")
                << partyControls('R', {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73})
                << M("DBMemo19", "RADDR", "Адрес", 2, 4) << C(K::Simplify, "BitBtn2", "", "4")
                << C(K::CheckDop, "CheckDOP_G4");
    v << g4;

    // A Warning's field names the code column it belongs to. The warning takes a full row and
    // starts hidden.
    v << PanelDesign{"Panel_G2",
                     "G2",
                     F,
                     {2},
                     "DBEdit29",
                     4,
                     {E("DBEdit29", "STATIONON", "2 Станция", 0, 2), E("DBEdit28", "STATIONOC", "Код"),
                      C(K::NsiButton, "nsiButton2"), E("DBEdit30", "ADMON", "Админ."),
                      E("DBEdit32", "ADMOC", "Код"), E("DBEdit31", "RAILON", "Дорога"),
                      E("DBEdit33", "RAILOC", "Код"), C(K::Warning, "WarnSTATIONOC", "STATIONOC")}};
    v << PanelDesign{"Panel_G3",
                     "G3",
                     F,
                     {3},
                     "DBMemo1",
                     1,
                     {M("DBMemo1", "DECLARE", "3 Заявления", 0, 1), M("DBMemo2", "PRICETXT", "Цена", 0, 1),
                      C(K::CheckDop, "CheckDOP_G3")}};
    v << PanelDesign{"Panel_G5",
                     "G5",
                     F,
                     {5},
                     "DBEdit24",
                     4,
                     {E("DBEdit24", "STATIONNN", "5 Станция", 0, 2), E("DBEdit23", "STATIONNC", "Код"),
                      C(K::NsiButton, "nsiButton5"), E("DBEdit25", "ADMNN", "Админ."),
                      E("DBEdit34", "ADMNC", "Код"), E("DBEdit26", "RAILNN", "Дорога"),
                      E("DBEdit35", "RAILNC", "Код"), E("DBEdit27", "PUT_VIGR", "Путь выгрузки", 0, 2),
                      C(K::Warning, "WarnSTATIONNC", "STATIONNC")}};
    // The grid (simplify 1) and the GR_6 memo (simplify 2) are the two modes of the box. The title
    // counts as structured because its name is not "Label0". Boxes 23 and 24 follow the same
    // pattern.
    v << PanelDesign{"Panel_G6",
                     "G6",
                     F,
                     {6},
                     "DBGrid5",
                     2,
                     {C(K::Title, "Label6", "", "6 Пограничные станции переходов"),
                      ControlDesign{K::Grid, "DBGrid5", "nakl_mar_view", "", 1, 1},
                      ControlDesign{K::Memo, "DBMemo20", "GR_6", "", 2, 2},
                      C(K::Simplify, "BitBtn3", "", "6"), C(K::CheckDop, "CheckDOP_G6")}};
    // One panel covers boxes 7 to 12. PanelOfPart folds boxes 8 to 12 into 7 to match.
    v << PanelDesign{
        "Panel_G7",
        "G7",
        F,
        {7, 8, 9, 10, 11, 12},
        "DBGrid3",
        1,
        {ControlDesign{K::Grid, "DBGrid3", "nakl_vag_view", "", 0, 1}, C(K::LinkType, "CheckBox1")}};
    // Boxes 15 to 18 share this panel. CARGOINFO is fixed at three lines so the grid keeps the
    // rest of the height.
    v << PanelDesign{"Panel_G15",
                     "G15,G18",
                     F,
                     {15, 16, 17, 18},
                     "DBGrid1",
                     1,
                     {ControlDesign{K::Grid, "DBGrid1", "nakl_gruz_view", "", 0, 1},
                      Lines(M("DBMemo8", "CARGOINFO", "Информация о грузе", 0, 1), 3)}};
    // -15 stands for the G15_3 part inside box 15. PanelArea keeps G15_3 out of Panel_G15's
    // rectangle, and BuildPanel reserves a foot in Panel_G15 for this panel.
    v << PanelDesign{
        "Panel_G15_3",
        "G15_3,G18",
        F,
        {-15},
        "DBGrid2",
        1,
        {ControlDesign{K::Grid, "DBGrid2", "nakl_kont_view", "", 0, 1}, M("DBMemo7", "DOPINFO", "", 0, 1)}};
    v << PanelDesign{
        "Panel_G19",
        "G19",
        F,
        {19},
        "DBGrid4",
        1,
        {ControlDesign{K::Grid, "DBGrid4", "nakl_plomb_view", "", 0, 1}, C(K::CheckDop, "CheckDOP_G19")}};
    v << PanelDesign{"Panel_G20",
                     "G20",
                     F,
                     {20},
                     "DBLookupComboBox3",
                     1,
                     {C(K::Lookup, "DBLookupComboBox3", "LOADING", "20 Погружено")}};
    v << PanelDesign{"Panel_G21",
                     "G21",
                     F,
                     {21},
                     "DBEdit42",
                     2,
                     {E("DBEdit42", "WDEFN", "21 Способ"), E("DBEdit41", "WDEFNC", "Код"),
                      E("DBEdit43", "POGR_VES", "Погрешность"), C(K::NsiButton, "nsiButton21")}};
    v << PanelDesign{
        "Panel_G22",
        "G22",
        F,
        {22},
        "DBGrid8",
        1,
        {ControlDesign{K::Grid, "DBGrid8", "nakl_per_view", "", 0, 1}, C(K::CheckDop, "CheckDOP_G22")}};
    v << PanelDesign{"Panel_G23",
                     "G23",
                     F,
                     {23},
                     "DBGrid6",
                     2,
                     {C(K::Title, "Label23", "", "23 Уплата провозных платежей"),
                      ControlDesign{K::Grid, "DBGrid6", "nakl_plat_view", "", 1, 1},
                      ControlDesign{K::Memo, "DBMemo22", "GR_23", "", 2, 2},
                      C(K::Simplify, "BitBtn4", "", "23"), C(K::CheckDop, "CheckDOP_G23")}};
    v << PanelDesign{"Panel_G24",
                     "G24",
                     F,
                     {24},
                     "DBGrid7",
                     2,
                     {C(K::Title, "Label24", "", "24 Документы, приложенные отправителем"),
                      ControlDesign{K::Grid, "DBGrid7", "nakl_pril_doc_view", "", 1, 1},
                      ControlDesign{K::Memo, "DBMemo21", "GR_24", "", 2, 2},
                      C(K::Simplify, "BitBtn5", "", "24"), C(K::CheckDop, "CheckDOP_G24")}};
    v << PanelDesign{"Panel_G25",
                     "G25",
                     F,
                     {25},
                     "DBEdit44",
                     1,
                     {E("DBEdit44", "NDOG", "25 Договор"), M("DBMemo3", "RAILMARKS", "", 0, 1),
                      C(K::CheckDop, "CheckDOP_G25")}};
    // The directory button here ends in "26", so BuildPanel makes it a calendar button; box 27 is
    // handled the same way.
    v << PanelDesign{"Panel_G26",
                     "G26",
                     F,
                     {26},
                     "DBEdit45",
                     2,
                     {C(K::Date, "DBEdit45", "DATO", "26"), C(K::NsiButton, "nsiButton26")}};
    v << PanelDesign{"Panel_G27",
                     "G27",
                     F,
                     {27},
                     "DBEdit46",
                     2,
                     {C(K::Date, "DBEdit46", "DATN", "27"), C(K::NsiButton, "nsiButton27")}};
    v << PanelDesign{"Panel_G28",
                     "G28",
                     F,
                     {28},
                     "DBMemo4",
                     1,
                     {M("DBMemo4", "TAMMARKS", "", 0, 1), C(K::CheckDop, "CheckDOP_G28")}};
    v << PanelDesign{"Panel_G29", "G29", F, {29}, "DBEdit47", 1, {E("DBEdit47", "SMGS", "29 №")}};
    // Boxes 64 and 30 lie on the two back sides, so their areas come from those sides' geometry.
    v << PanelDesign{"Panel_G64",
                     "G64",
                     FormSide::Back1,
                     {64},
                     "DBMemo6",
                     1,
                     {M("DBMemo6", "G91", "", 0, 1), C(K::CheckDop, "CheckDOP_G64")}};
    v << PanelDesign{"Panel_G30",
                     "G30",
                     FormSide::Back2,
                     {30},
                     "DBMemo5",
                     1,
                     {M("DBMemo5", "RM", "", 0, 1), C(K::CheckDop, "CheckDOP_G30")}};
    return v;
}

} // namespace

// Built on the first call only. The vector lives for the whole program, so references and pointers
// into it stay valid.
const QVector<PanelDesign>& EditorPanels() {
    static const QVector<PanelDesign> panels = makePanels();
    return panels;
}

// Linear search by exact name. Returns a pointer into the static table, or nullptr when no design
// has that name.
const PanelDesign* FindPanelDesign(const QString& name) {
    for (const PanelDesign& p : EditorPanels())
        if (p.name == name) return &p;
    return nullptr;
}

// G15_3 is checked before the geometry lookup so that it reaches its own panel. G22_1_0 belongs to
// no panel.
QString PanelOfPart(const QString& part) {
    if (part == QLatin1String("G22_1_0")) return {};
    if (part == QLatin1String("G15_3")) return QStringLiteral("Panel_G15_3");
    const BoxPart* p = FormGeometry::instance().part(part);
    if (!p) return {};
    int box = p->box;
    // Folding example: a part of box 9 becomes box 7, giving "Panel_G7". A part of box 17 gives
    // "Panel_G15". Box 13 has no design, so the result is empty.
    if (box >= 8 && box <= 12) box = 7;
    if (box >= 16 && box <= 18) box = 15;
    const QString name = QStringLiteral("Panel_G%1").arg(box);
    return FindPanelDesign(name) ? name : QString();
}

// The union of the rectangles of every box the panel covers. The result is an empty QRect when the
// geometry has none of them.
QRect PanelArea(const PanelDesign& panel, const FormGeometry& geometry) {
    QRect area;
    for (int box : panel.boxes) {
        if (box == 0) { // train and application: the strip left of box 29
            // Example: G29 at left 1000, top 50 and height 30 gives x 580, y 46, width 400 and
            // height 30. The right edge is then 979, leaving a 20-pixel gap before box 29.
            if (const BoxPart* p = geometry.part(QStringLiteral("G29")))
                area = QRect(p->rect.left() - 420, p->rect.top() - 4, 400, p->rect.height());
            continue;
        }
        if (box == -15) { // the containers inside box 15
            if (const BoxPart* p = geometry.part(QStringLiteral("G15_3"))) area |= p->rect;
            continue;
        }
        // A missing frame is skipped. The box's parts on that side are added too, except G15_3 and
        // G22_1_0, the same two parts PanelOfPart treats apart.
        const QRect frame = geometry.boxFrame(panel.side, box);
        if (!frame.isNull()) area |= frame;
        for (const BoxPart& p : geometry.partsOn(panel.side))
            if (p.box == box && p.name != QLatin1String("G15_3") && p.name != QLatin1String("G22_1_0"))
                area |= p.rect;
    }
    return area;
}

// The frame's object name is the design's name; FitPanelHeight depends on this to find the design
// again.
QFrame* BuildPanel(const PanelDesign& design, QWidget* page) {
    auto* panel = new QFrame(page);
    panel->setObjectName(design.name);
    panel->setWindowTitle(design.caption); // the caption: the box list recomposed when it is left
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    // The 8-point font is set on the frame, so the controls created below inherit it.
    QFont small = panel->font();
    small.setPointSize(8);
    panel->setFont(small);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(0);

    // cell counts panel columns in the current row. Each panel column occupies two grid columns: a
    // label and its control.
    int row = 0, cell = 0;
    auto place = [&](QWidget* label, QWidget* control, int span, bool fullRow) {
        // Example with 4 columns: cell 3 and span 2 gives 3 + 2 > 4, so the control starts the
        // next row. Row is raised only if the current one already holds something.
        if (fullRow || cell + span > design.columns) {
            if (cell > 0) ++row;
            cell = 0;
        }
        // A labelled control spans width*2-1 grid columns after its label. An unlabelled one fills
        // all width*2 columns.
        const int width = fullRow ? design.columns : span;
        if (label) {
            grid->addWidget(label, row, cell * 2);
            grid->addWidget(control, row, cell * 2 + 1, 1, width * 2 - 1);
        } else {
            grid->addWidget(control, row, cell * 2, 1, width * 2);
        }
        cell += width;
        // A row that is exactly full closes here, so the next control starts at cell 0.
        if (cell >= design.columns) {
            ++row;
            cell = 0;
        }
    };

    for (const ControlDesign& c : design.controls) {
        QWidget* control = nullptr;
        bool fullRow = false;
        switch (c.kind) {
        case K::Edit:
            control = new DBEdit(panel);
            control->setFixedHeight(19);
            break;
        case K::Memo: {
            auto* memo = new DBMemo(panel);
            memo->setMinimumHeight(38);
            // Example: lineSpacing 13, 3 lines, frameWidth 1 and document margin 4 give 39 + 2 + 8
            // = 49 pixels.
            if (c.lines > 0)
                memo->setFixedHeight(memo->fontMetrics().lineSpacing() * c.lines + 2 * memo->frameWidth() +
                                     int(2 * memo->document()->documentMargin()));
            control = memo;
            fullRow = c.span >= design.columns;
            break;
        }
        case K::Date: {
            auto* date = new DBDateEdit(panel);
            date->SetShowCheckBox(false);
            date->setFixedHeight(21);
            control = date;
            break;
        }
        case K::Lookup:
            control = new DBLookupComboBox(panel);
            SetNoTranslate(control); // its items are the directory's rows
            break;
        case K::Grid: {
            auto* g = new TDBGrid(panel);
            g->setMinimumHeight(60);
            control = g;
            fullRow = true;
            break;
        }
        case K::NsiButton: {
            // Calendar buttons are told apart only by the name suffix "26" or "27".
            const bool calendar =
                c.name.endsWith(QLatin1String("26")) || c.name.endsWith(QLatin1String("27"));
            auto* b = new QPushButton(calendar ? QStringLiteral("…") : QStringLiteral("Справочник"), panel);
            b->setToolTip(calendar ? QStringLiteral("Выбрать на календаре")
                                   : QStringLiteral("Выбрать из справочника"));
            control = b;
            break;
        }
        case K::Simplify: {
            // The button shows the box number, and the same text, run through toInt, chooses its
            // hint.
            auto* b = new QPushButton(c.label, panel);
            b->setToolTip(SimplifyHint(c.label.toInt()));
            b->setFixedWidth(28);
            control = b;
            break;
        }
        case K::CheckDop: {
            auto* b = new QCheckBox(QStringLiteral("На доп. лист"), panel);
            b->setToolTip(QStringLiteral("На дополнительный лист"));
            control = b;
            break;
        }
        case K::LinkType:
            control = new QCheckBox(QStringLiteral("СЦЕП"), panel);
            break;
        case K::Title:
            control = new QLabel(c.label, panel);
            fullRow = true;
            break;
        case K::Warning: {
            auto* warning = new QLabel(panel);
            warning->setStyleSheet(QStringLiteral("color: #b00000;"));
            SetNoTranslate(warning); // its text is translated as it is set
            warning->setVisible(false);
            control = warning;
            fullRow = true;
            break;
        }
        }
        control->setObjectName(c.name);
        // Buttons and check boxes are fixed at 20 pixels so they line up with the 19-pixel edits.
        if (c.kind == K::NsiButton || c.kind == K::Simplify || c.kind == K::CheckDop || c.kind == K::LinkType)
            control->setFixedHeight(20);
        // The "structured" and "freeText" properties tag the two modes of a box. Free-text
        // controls begin hidden.
        if (c.simplify == 1) control->setProperty("structured", true);
        if (c.simplify == 2) {
            control->setProperty("freeText", true);
            control->setVisible(false);
        }
        // Titles count as structured unless their name is "Label0", whatever their simplify value.
        if (c.kind == K::Title) control->setProperty("structured", c.name != QLatin1String("Label0"));
        QLabel* label = nullptr;
        // Titles show their label as the control itself, a Simplify label is its box number, and a
        // Warning has no label. An empty label produces no QLabel, and the control takes both grid
        // columns.
        if (c.kind != K::Title && c.kind != K::Simplify && c.kind != K::Warning && !c.label.isEmpty()) {
            label = new QLabel(c.label, panel);
            label->setObjectName(QStringLiteral("Label_") + c.name);
            // The label gets the same mode property and visibility as its control, so the pair
            // hides and shows together.
            if (c.simplify == 1) label->setProperty("structured", true);
            if (c.simplify == 2) {
                label->setProperty("freeText", true);
                label->setVisible(false);
            }
        }
        // The span is clamped so that a design asking for more columns than the panel has still
        // fits a row.
        place(label, control, qMin(c.span, design.columns), fullRow);
    }
    const QRect area = PanelArea(design);
    // A panel laid inside this one in its lower half (the containers inside box 15) keeps the strip
    // from its top down free.
    int foot = 0;
    // Example: area top 100 and bottom 299 gives a center y of 199. An inner panel on the same
    // side starting at 250 gives foot = 299 - 250 + 1 = 50.
    for (const PanelDesign& other : EditorPanels()) {
        const QRect inner =
            other.side == design.side && other.name != design.name ? PanelArea(other) : QRect();
        if (!inner.isEmpty() && area.contains(inner) && inner.top() > area.center().y())
            foot = qMax(foot, area.bottom() - inner.top() + 1);
    }
    // The foot becomes extra bottom margin, so this panel's rows stop above the inner panel.
    if (foot > 0) grid->setContentsMargins(2, 2, 2, 2 + foot);
    // The panel keeps to its box's width; its controls share that width. It grows downwards only
    // when its rows need more room than the box has.
    for (QLineEdit* e : panel->findChildren<QLineEdit*>())
        e->setMinimumWidth(24);
    for (QPushButton* b : panel->findChildren<QPushButton*>()) {
        b->setAutoDefault(false); // Enter in a field presses no button of the box
        if (b->text().size() > 3) b->setMinimumWidth(40);
    }
    // With no size constraint, the layout never resizes the frame; the geometry and FitPanelHeight
    // alone decide its size.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    panel->setGeometry(area);
    FitPanelHeight(panel);
    return panel;
}

void FitPanelHeight(QFrame* panel) {
    // A null frame, a frame whose object name matches no design, or a frame without a layout is
    // left as it is.
    const PanelDesign* design = panel ? FindPanelDesign(panel->objectName()) : nullptr;
    if (!design || !panel->layout()) return;
    // Invalidating first makes the minimum size count the controls currently visible, for instance
    // after a switch between structured and free-text modes.
    panel->layout()->invalidate();
    // The width stays unchanged. Example: a box 60 pixels tall whose rows need 85 becomes 85 tall,
    // but the panel never shrinks below its box.
    panel->resize(panel->width(), qMax(PanelArea(*design).height(), panel->layout()->minimumSize().height()));
}

} // namespace qm

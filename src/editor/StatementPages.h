#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace qm {

class DBAlias;
class DataSourceModel;

// The attachment pages of the editor (4 wagon statement, 5 container statement, 6 cargo list,
// 7 additional sheet): the columns of their grids and the totals written on their footer pictures.

// Gives the grid model of a page its columns; nothing for another page.
void AddStatementColumns(DataSourceModel* model, int page);
// Puts the total fields of a page on its footer picture ("Total4_G17s" …), as far below the
// footer's top as the picture's total line lies.
void AddStatementTotals(QLabel* footer, int page);
// Fills the total fields of a page from the first row of its statement; empty without rows.
void ShowStatementTotals(QWidget* panel, int page, DBAlias* statement);

} // namespace qm

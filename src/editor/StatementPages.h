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
// Puts the value fields of a page on one of its pictures (part "_header" or "_footer"): the
// consignment number in the header, the totals in the footer ("Total4_G17s" …), each in the frame
// the picture draws for it.
void AddStatementTotals(QLabel* picture, int page, const char* part);
// Fills the value fields of a page from the first row of its statement; empty without rows.
void ShowStatementTotals(QWidget* panel, int page, DBAlias* statement);

} // namespace qm

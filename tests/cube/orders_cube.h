#pragma once

// A small cube over the orders of the sample sales database: ship country on
// the rows, year and quarter on the columns, freight and order count as data.

#include "cube/engine/dcube.h"
#include "support/shell_nwind_fixture.h"

namespace kq::test::cubegrid {

// Fields in the order of adding: 0 Country (row), 1 Year (column),
// 2 sumFreight (data), 3 Quarter (column), 4 cntOrders (data, counts).
inline void buildOrdersCube(kq::cube::engine::DCube &cube, const kq::test::NwindFolders &nwind)
{
    using namespace kq::cube::model;
    cube.setConnectType(5);
    cube.setConnect(nwind.connectText());
    cube.setRecordSource(QStringLiteral("orders"));
    cube.addField(QStringLiteral("ShipCountry"), QStringLiteral("Country"), cube::model::OrientRow)
        ->setName(QStringLiteral("Country"));
    cube.addField(QStringLiteral("datepart('yyyy',OrderDate)"), QStringLiteral("Year"),
                  cube::model::OrientColumn)
        ->setName(QStringLiteral("Year"));
    cube.addField(QStringLiteral("Freight"), QStringLiteral("Freight"), cube::model::OrientData)
        ->setName(QStringLiteral("sumFreight"));
    cube.addField(QStringLiteral("datepart('q',OrderDate)"), QStringLiteral("Quarter"),
                  cube::model::OrientColumn)
        ->setName(QStringLiteral("Quarter"));
    auto *count = cube.addField(QStringLiteral("OrderID"), QStringLiteral("Orders"),
                                cube::model::OrientData);
    count->setAggregate(cube::model::AggCount);
    count->setName(QStringLiteral("cntOrders"));
    cube.rebuild();
}

} // namespace kq::test::cubegrid

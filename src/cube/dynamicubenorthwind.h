#pragma once

#include <QPointer>
#include <QString>

namespace kq::cube::engine {
class DCube;
} // namespace kq::cube::engine

namespace kq::cube::model {
class CubeField;
} // namespace kq::cube::model

namespace kq::cube {

// Two sample cubes over the Northwind sample database ("nwind.mdb"): product
// sales and freight analysis, with one fixed look.
class DynamiCubeNorthwind
{
public:
    void GetNorthwindProductSalesCube(kq::cube::engine::DCube *dc, bool collapsedByDefault = false);
    void GetNorthwindFreightAnalysisCube(kq::cube::engine::DCube *dc);
    // <parent of the program folder>/common/nwind.mdb, else /nwind.mdb, else
    // the development environment's folder (none here) + /nwind.mdb.
    QString GetNorthwindPath() const;
    void FormatCube(kq::cube::engine::DCube *theCube);

    // 1 -> "1st", 2 -> "2nd", 3 -> "3rd", 11 -> "11th", 21 -> "21st".
    static QString GetOrdinal(int number);

private:
    void startCube(kq::cube::engine::DCube *dc, const QString &recordSource);
    void finishCube();
    kq::cube::model::CubeField *addDataField(const QString &source, const QString &caption,
                                             bool calculated, const QString &format, int aggregate,
                                             const QString &name);
    void SetCalcFieldTotals(kq::cube::model::CubeField *calcField, const QString &expression);
    void FormatQuarterCaptions(const QString &fieldKey);
    void FormatMonthCaptions(const QString &fieldKey);
    QString GetInstallDir() const;

    QPointer<kq::cube::engine::DCube> m_cube;
};

} // namespace kq::cube

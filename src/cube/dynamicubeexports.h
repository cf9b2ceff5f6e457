#pragma once

#include "cube/dynamicubehelpermethods.h"

#include <QPointer>
#include <QString>
#include <memory>

namespace kq::cube::engine {
class DCube;
} // namespace kq::cube::engine

namespace kq::platform::chart {
class MSChart;
} // namespace kq::platform::chart

namespace kq::cube {

// Exports a cube to a chart's data or to the clipboard as delimited text.
class DynamiCubeExports
{
public:
    void Init(kq::cube::engine::DCube *cube);

    // The cube's current block as chart data, legend on. Any failure is
    // reported as "Could not export chart !".
    void ExportToMSChart(kq::platform::chart::MSChart *chartTarget);
    // The whole cube as text: every cell followed by the delimiter, every line
    // ended by CR LF; values in the user's regional settings.
    void ExportToClipboard(const QString &delimiter = QStringLiteral("\t"));

private:
    QString clipboardText(const QString &delimiter) const;
    kq::cube::engine::DCube &dc() const;

    QPointer<kq::cube::engine::DCube> m_cube;
    std::unique_ptr<DynamiCubeHelperMethods> m_methods;
};

} // namespace kq::cube

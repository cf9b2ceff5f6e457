#include "queries/filelistbox.h"

#include <QDir>
#include <QStyle>

namespace kq::queries {

FileListBox::FileListBox(const QString &pattern, QWidget *parent)
    : FileListBox(QStringList{pattern}, parent)
{}

FileListBox::FileListBox(const QStringList &patterns, QWidget *parent)
    : QListWidget(parent)
    , m_patterns(patterns)
{}

void FileListBox::setPath(const QString &folder)
{
    m_path = folder;
    clear();
    const QDir dir(folder);
    addItems(dir.entryList(m_patterns, QDir::Files, QDir::Name | QDir::IgnoreCase));
    updateGeometry();
}

int FileListBox::namesWidth() const
{
    if (count() == 0)
        return 0;
    return sizeHintForColumn(0) + 2 * frameWidth()
           + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

QSize FileListBox::minimumSizeHint() const
{
    QSize s = QListWidget::minimumSizeHint();
    s.setWidth(std::max(s.width(), namesWidth()));
    return s;
}

QSize FileListBox::sizeHint() const
{
    QSize s = QListWidget::sizeHint();
    s.setWidth(std::max(s.width(), namesWidth()));
    return s;
}

QString FileListBox::fileName() const
{
    const QListWidgetItem *item = currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

bool FileListBox::setFileName(const QString &name)
{
    const QList<QListWidgetItem *> found = findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    setCurrentItem(found.first());
    found.first()->setSelected(true);
    return true;
}

} // namespace kq::queries

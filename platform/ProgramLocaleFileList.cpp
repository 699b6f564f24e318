#include "platform/ProgramLocaleFileList.h"

#include <QFileSystemModel>
#include <QLocale>

namespace zo::platform {

namespace {

// The columns of QFileSystemModel that it writes in the system's locale.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

constexpr qint64 kKilobyte = 1024;

// "86 байт", "2,39 кБ", "2,86 МБ": the units in Russian, the program's language.
QString sizeText(const QLocale& locale, qint64 bytes) {
    if (bytes < kKilobyte) return locale.toString(bytes) + QString::fromUtf8(" байт");
    return locale.formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
}

}  // namespace

QVariant ProgramLocaleFileList::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QLocale locale;
    if (index.column() == kDateColumn) {
        // The short format with a two-digit year: the width Qt gives the column.
        QString format = locale.dateTimeFormat(QLocale::ShortFormat);
        format.replace(QLatin1String("yyyy"), QLatin1String("yy"));
        return locale.toString(files->lastModified(source), format);
    }
    // A folder has no size in the list.
    if (index.column() == kSizeColumn && !files->isDir(source)) return sizeText(locale, files->size(source));
    return QIdentityProxyModel::data(index, role);
}

}  // namespace zo::platform

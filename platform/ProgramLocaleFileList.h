#pragma once
// The file list of a file dialog in the program's locale (QLocale(), which the
// program sets to Russian at start): Qt's own file model writes the dates and
// sizes in the system's locale, which need not be the program's.

#include <QIdentityProxyModel>

namespace zo::platform {

// Handed to QFileDialog::setProxyModel (the dialog takes it over); the names,
// types and everything else come from the dialog's file model unchanged.
class ProgramLocaleFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace zo::platform

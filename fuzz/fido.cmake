# fido fuzz targets.

# wildcat fuzz targets.

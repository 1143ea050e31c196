#pragma once

// The store's classes by name alone, for headers that only point at them.
namespace tabulo::store {
class Cursor;
class Record;
class Store;
struct StoreError;
class Table;
struct TableDef;
class TableUse;
} // namespace tabulo::store

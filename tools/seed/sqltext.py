"""Helpers shared by the seed generators: SQL literals and INSERT statements."""


def literal(value):
    """An SQL literal for None, an int or a text (utf-8, quotes and backslashes escaped)."""
    if value is None:
        return "NULL"
    if isinstance(value, int):
        return str(value)
    text = str(value).replace("\\", "\\\\").replace("'", "''")
    return "'" + text + "'"


def insert(table, columns, rows, chunk=50):
    """INSERT statements for rows (tuples in the order of columns), at most chunk rows each."""
    out = []
    names = ", ".join(columns)
    for start in range(0, len(rows), chunk):
        part = rows[start:start + chunk]
        values = ",\n".join("(" + ", ".join(literal(v) for v in row) + ")" for row in part)
        out.append(f"INSERT INTO {table} ({names}) VALUES\n{values};")
    return "\n".join(out)

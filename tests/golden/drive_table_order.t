Sectors with several error bits at once: the program takes the first
entry of its table that shares a bit, not the lowest bit. ID not found
with no data mark (011h) is "Record not found"; uncorrectable with no data
mark (041h) is "Uncorrectable data"; a corrected read whose error bit is
also set is "Correctable data", which a surface check counts as bad.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk defect disk.img 9 1 3 no-id+no-dam
@sh rivuzaz-disk defect disk.img 11 0 8 uncorrectable+no-dam
@sh rivuzaz-disk defect disk.img 14 2 0 correctable+uncorrectable
@args --disk0 disk.img
@stdin



1


RDCHK 1
EXIT
@stdout

       Hard Disk Utility Program Version 3.4  (11/13/85)
rivuzaz: hard disk preparation for MS-DOS - format, surface check, bad sectors

Program configuration:
            
	MS-DOS version All Operating System
	          KVX Hard Disk System

Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
Commands:

BADSECTOR t h s		Add indicated sector to AST
CHANGE			Change removable disk cartridge
CLEARAST		Clear AST
DISPLAY			Display current parameters, bad sector list
DRIVE n			Select drive n for subsequent operations
DUMP t h s		Dump disk sector in hex
FORMAT lunit		Format logical disk(s)
INIT lunit		Initialize logical disk(s) for MS-DOS
SKEW n			Set system area skew value
RDCHK lunit		Read only test for bad sectors of logical disk(s)
WRTCHK lunit		Write/read test for bad sectors
HELP			Display this message
EXIT			Exit from this program

    lunit represents one or more logical unit numbers and may be specified
    by listing the desired units separated by spaces.  ALL will cause all
    logical units to be processed.

Cmd: 
Checking logical drive 1...
\rCyl:   8\rCyl:   9
Bad sector at Cyl 9, Head 1, Sector 3: appended to AST
\rCyl:  10\rCyl:  11
Bad sector at Cyl 11, Head 0, Sector 8: appended to AST
\rCyl:  12\rCyl:  13\rCyl:  14
Bad sector at Cyl 14, Head 2, Sector 0: appended to AST
\rCyl:  15
Cmd: Marking sectors found in AST
@stderr
\aRecord not found error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	011h	000h	003h	009h	000h	0a1h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	041h	000h	008h	00bh	000h	0a0h	051h
\aCorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	000h	00eh	000h	0a2h	055h
@status 0
